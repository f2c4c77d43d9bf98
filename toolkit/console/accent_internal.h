// The accent hook's pieces, with the charset and the sizes as parameters, for
// the toolkit's own bounded uses and for tests.
#ifndef TAVORIN_TOOLKIT_CONSOLE_ACCENT_INTERNAL_H_
#define TAVORIN_TOOLKIT_CONSOLE_ACCENT_INTERNAL_H_

#include <stddef.h>

namespace tavorin {

// True when the `length` bytes at `text` are well-formed UTF-8: no stray
// continuation byte, no truncated sequence, no overlong form, no surrogate,
// nothing past U+10FFFF.
bool utf8_valid(const char* text, size_t length);

// The accent hook for a terminal that speaks UTF-8 (`utf8`) or Latin-1.
// Reads at most `source_limit` bytes of `source` and writes at most
// `capacity - 1` bytes and a NUL into `destination` (capacity >= 1); returns
// the number of bytes written. Latin-1: the bytes unchanged. UTF-8: a source
// that is valid UTF-8 as a whole unchanged, any other source read as Latin-1
// and written as UTF-8. A cut never splits a UTF-8 character. Destination
// and source may be the same buffer.
size_t hook_copy(const char* source, size_t source_limit, char* destination, size_t capacity,
                 bool utf8);

// The hook into chfunc, bounded by its size, for the user's terminal.
char* acc_chfunc(const char* source);

// Columns a text takes on the terminal: its bytes for Latin-1, its
// characters (every byte that is not a continuation byte) for UTF-8.
size_t text_columns(const char* text, bool utf8);

}  // namespace tavorin

#endif  // TAVORIN_TOOLKIT_CONSOLE_ACCENT_INTERNAL_H_
