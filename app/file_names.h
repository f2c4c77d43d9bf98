// File names as the dialogue reads them and as messages show them.
#ifndef TAVORIN_APP_FILE_NAMES_H_
#define TAVORIN_APP_FILE_NAMES_H_

#include <stdio.h>

#include "app/line_buffer.h"

namespace tavorin {

// The longest name the dialogue takes: a line buffer's 254 characters.
constexpr int kMaxTypedName = static_cast<int>(kLineBufferSize) - 1;

// Reads the answer to a prompt from standard input into `name` (at least
// kMaxTypedName + 1 bytes). The answer is one line; its line end, and a CR
// right before it, are not part of the name. After a line end one more line
// is read and discarded (at a terminal: Enter pressed a second time), for
// every name up to 254 characters alike. At end of input before anything is
// read, `name` is left as it was. Returns false for a name of more than 254
// characters: its whole line is then read, so none of it is left for the
// next answer, and `name` is left as it was.
bool read_typed_name(char* name);

// Writes "\n!!! Le nom du fichier est trop long ...", pauses and ends the
// process with status 1.
[[noreturn]] void refuse_long_name();

// Writes `name` to `out` as the echo shows text, so that no name drives the
// terminal: on a UTF-8 terminal a name that is not UTF-8 shows each byte as
// the Latin-1 character it is; every control character, C0 (tab and line
// feed included: a name is shown on one line), DEL and C1, is written in
// caret notation (^@ to ^_, ^?, M-^@ to M-^_).
void write_shown_name(FILE* out, const char* name, bool utf8);

}  // namespace tavorin

#endif  // TAVORIN_APP_FILE_NAMES_H_
