// The line buffer of the toolkit's text calls, as the program sizes its own
// buffers by it: putsacc writes, and acc converts, at most 254 characters.
#ifndef TAVORIN_APP_LINE_BUFFER_H_
#define TAVORIN_APP_LINE_BUFFER_H_

#include <stddef.h>

namespace tavorin {

// A line buffer: at most kLineBufferSize - 1 characters and the NUL. A
// typed name, a piece of a file and a converted word each fit one.
constexpr size_t kLineBufferSize = 255;

}  // namespace tavorin

#endif  // TAVORIN_APP_LINE_BUFFER_H_
