// The accent hook's pieces, with the charset and the sizes as parameters, for
// the toolkit's own bounded uses and for tests.
#ifndef TAVORIN_TOOLKIT_CONSOLE_ACCENT_INTERNAL_H_
#define TAVORIN_TOOLKIT_CONSOLE_ACCENT_INTERNAL_H_

#include <stddef.h>

namespace tavorin {

// The accent hook for a terminal that speaks UTF-8 (`utf8`) or Latin-1.
// Reads at most `source_limit` bytes of `source` and writes at most
// `capacity - 1` bytes and a NUL into `destination` (capacity >= 1); returns
// the number of bytes written. Latin-1: the bytes unchanged. UTF-8: each
// well-formed UTF-8 character of the source unchanged, each other byte from
// 0x80 up read as Latin-1 and written as UTF-8 (two bytes). A cut never
// splits a UTF-8 character. Destination and source may be the same buffer.
size_t hook_copy(const char* source, size_t source_limit, char* destination, size_t capacity,
                 bool utf8);

// The hook into chfunc, bounded by its size, for the user's terminal.
char* acc_chfunc(const char* source);

// Columns a text takes on the terminal: its bytes for Latin-1, for UTF-8
// the columns its characters take (largeur_texte: wide characters two,
// combining marks none).
size_t text_columns(const char* text, bool utf8);

}  // namespace tavorin

#endif  // TAVORIN_TOOLKIT_CONSOLE_ACCENT_INTERNAL_H_
