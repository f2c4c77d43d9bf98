// Untrusted text shown on a terminal with its control characters in caret
// notation, as `cat -v` writes them, so that no file name can move the
// cursor, clear the screen or retitle the window. Shared by the console's
// messages and the directory listing.
#ifndef TAVORIN_TOOLKIT_CONSOLE_CARET_INTERNAL_H_
#define TAVORIN_TOOLKIT_CONSOLE_CARET_INTERNAL_H_

#include <stdio.h>

namespace tavorin {

// Writes `text`, up to its NUL, to `out`:
//   - a C0 control other than TAB as ^@ ... ^_ (ESC is ^[, CR ^M, LF ^J:
//     inside a name a line end is a character like any other), DEL as ^?;
//   - a C1 control as M-^@ ... M-^_. For a UTF-8 terminal (`utf8`) these are
//     the characters U+0080 to U+009F, the byte pairs C2 80 to C2 9F; other
//     bytes from 0x80 to 0x9F are parts of characters, or not UTF-8 at all,
//     and a UTF-8 terminal acts on neither. For a Latin-1 terminal they are
//     the bytes 0x80 to 0x9F;
//   - every other byte as it is.
// Write errors are ignored, as for any output to the console.
void put_caret(const char* text, FILE* out, bool utf8);

}  // namespace tavorin

#endif  // TAVORIN_TOOLKIT_CONSOLE_CARET_INTERNAL_H_
