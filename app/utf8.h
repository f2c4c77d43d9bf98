// Telling UTF-8 text from Latin-1 text, for what the echo shows of a line
// and for counting the characters of a line.
#ifndef TAVORIN_APP_UTF8_H_
#define TAVORIN_APP_UTF8_H_

#include <stddef.h>

namespace tavorin {

// Whether `byte` continues a UTF-8 character (10xxxxxx).
inline bool utf8_continuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// Length of the well-formed UTF-8 character at `bytes`, given `left` bytes
// there, or 0 when none starts there: a stray continuation byte, a
// character cut short, an overlong form, a surrogate, a code point past
// U+10FFFF. A byte below 0x80 is a character of length 1.
size_t utf8_character_length(const unsigned char* bytes, size_t left);

// Whether any of the `length` bytes is 0x80 or above.
bool has_high_byte(const char* bytes, size_t length);

// Whether the `length` bytes are well-formed UTF-8 throughout.
bool valid_utf8(const char* bytes, size_t length);

}  // namespace tavorin

#endif  // TAVORIN_APP_UTF8_H_
