// Whether a text is plain ASCII: the question the echo asks of nearly every
// line before it looks any closer.
#ifndef TAVORIN_APP_HIGH_BYTES_H_
#define TAVORIN_APP_HIGH_BYTES_H_

#include <stddef.h>

namespace tavorin {

// Whether any of the `length` bytes is 0x80 or above.
bool has_high_byte(const char* bytes, size_t length);

}  // namespace tavorin

#endif  // TAVORIN_APP_HIGH_BYTES_H_
