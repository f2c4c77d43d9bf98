// What the toolkit's parts all write alike, said once: the size of a line
// buffer, the checked allocation, how a fatal failure ends, ASCII lower case
// and (until the editor and the evaluator use toolkit/unicode) the lengths of
// UTF-8 sequences. Shared with the toolkit's other parts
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

// The UTF-8 helpers below are kept for the line editor's key reader and
// the evaluator until they move to toolkit/unicode (unicode.h: decoding,
// validation, widths, grapheme clusters), which new code uses instead.

// True for a UTF-8 continuation byte, 10xxxxxx.
constexpr bool utf8_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
constexpr bool utf8_continuation(char c) {
  return utf8_continuation(static_cast<unsigned char>(c));
}

// The length of the UTF-8 sequence that `lead` announces by its high bits
// alone: 2 for 110xxxxx, 3 for 1110xxxx, 4 from 11110xxx up; 1 for any other
// byte (ASCII, or a continuation byte, which leads nothing). Whether such a
// sequence is well formed is utf8_lead's answer.
constexpr size_t utf8_announced_length(unsigned char lead) {
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// A well-formed UTF-8 character by its lead byte: its length in bytes (1
// for ASCII, 2 to 4), or 0 when the byte begins none (a continuation byte,
// C0, C1, F5 to FF); and the range [low, high] of the byte after the lead,
// which rules out overlong forms, surrogates and code points past U+10FFFF.
// Every later byte is a continuation byte.
struct Utf8Lead {
  size_t length;
  unsigned char low;
  unsigned char high;
};
constexpr Utf8Lead utf8_lead(unsigned char lead) {
  if (lead < 0x80) return {1, 0x80, 0xBF};
  if (lead < 0xC2 || lead > 0xF4) return {0, 0x80, 0xBF};
  Utf8Lead form = {utf8_announced_length(lead), 0x80, 0xBF};
  if (lead == 0xE0) form.low = 0xA0;
  if (lead == 0xED) form.high = 0x9F;
  if (lead == 0xF0) form.low = 0x90;
  if (lead == 0xF4) form.high = 0x8F;
  return form;
}

}  // namespace tavorin

#endif  // TAVORIN_TOOLKIT_CONSOLE_TOOLKIT_INTERNAL_H_
