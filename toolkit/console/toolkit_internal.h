// What the toolkit's parts all write alike, said once: the size of a line
// buffer, the checked allocation, how a fatal failure ends and ASCII lower
// case. Shared with the toolkit's other parts
// only (cmake/layers.cmake): app/ and outside projects never include it.
#ifndef TAVORIN_TOOLKIT_CONSOLE_TOOLKIT_INTERNAL_H_
#define TAVORIN_TOOLKIT_CONSOLE_TOOLKIT_INTERNAL_H_

#include <stddef.h>

#include "toolkit/console/console.h"

namespace tavorin {

// A line buffer: at most kLineBufferSize - 1 characters and the NUL. Names,
// file lines, history slots, editor lines, extension rows and message copies
// each fit one. The public headers spell it 255, for their C callers.
constexpr int kLineBufferSize = 255;

// The checked allocation: stores `block` in ER and calls Erreur(1), so that a
// null block ends the program with the memory message (two pauses, status
// 1). Any other block is returned.
template <typename T>
T* check_allocation(T* block) {
  ER = block;
  Erreur(1);
  return block;
}

// How a fatal failure ends once its message is written: `pause` (Pause, one
// Enter; DPause, two) so that the user can read the message, then the exit
// with status 1, which flushes standard output.
[[noreturn]] void end_fatally(void (*pause)(void) = Pause);

// ASCII lower case, whatever the C library's locale says: only A to Z change.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace tavorin

#endif  // TAVORIN_TOOLKIT_CONSOLE_TOOLKIT_INTERNAL_H_
