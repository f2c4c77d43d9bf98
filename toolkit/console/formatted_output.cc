// printfacc: printf's formatting, then the accent hook, with no length limit.
//
// The text is formatted whole on the heap (or on the stack when short), then
// each NUL-separated stretch passes through acc into one buffer twice its
// size, the most the hook can make of it, and the buffer is written with
// one fwrite: nothing is written when the text cannot be prepared whole.
#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "toolkit/console/console.h"

namespace {

constexpr size_t kShortText = 1024;

// Frees what it holds when it goes.
struct HeapText {
  char* text = nullptr;
  ~HeapText() { free(text); }
};

/* Every stretch up to a NUL goes through the hook on its own and its NUL is
   kept, so a "%c" of 0 reaches the output as printf would write it. Returns
   the bytes made. */
size_t convert(const char* text, size_t length, char* out) {
  size_t made = 0;
  for (size_t at = 0;;) {
    acc(text + at, out + made);
    made += strlen(out + made);
    at += strlen(text + at);
    if (at >= length) return made;
    ++made;  // the NUL acc wrote, part of the text
    ++at;
  }
}

}  // namespace

int printfacc(const char* format, ...) {
  if (format == nullptr) {
    errno = EINVAL;
    return -1;
  }
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  char short_text[kShortText];
  int formatted = vsnprintf(short_text, sizeof short_text, format, args);
  va_end(args);
  HeapText long_text;
  const char* text = short_text;
  size_t length = formatted < 0 ? 0 : static_cast<size_t>(formatted);
  if (formatted >= 0 && length >= sizeof short_text) {
    long_text.text = static_cast<char*>(malloc(length + 1));
    if (long_text.text != nullptr) vsnprintf(long_text.text, length + 1, format, again);
    text = long_text.text;
  }
  va_end(again);
  if (formatted < 0) {
    if (errno == 0) errno = EINVAL;
    return -1;
  }
  HeapText converted;
  if (text != nullptr) converted.text = static_cast<char*>(malloc(2 * length + 1));
  if (converted.text == nullptr) {
    errno = ENOMEM;
    return -1;
  }
  size_t made = convert(text, length, converted.text);
  if (made > INT_MAX) {
    errno = EOVERFLOW;
    return -1;
  }
  if (fwrite(converted.text, 1, made, stdout) != made) return -1;
  return static_cast<int>(made);
}
