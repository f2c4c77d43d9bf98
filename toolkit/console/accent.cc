// The accent hook and the output routines built on it.
//
// Texts are stored as Latin-1 bytes. A Latin-1 terminal shows them as they
// are, so there the hook copies unchanged. A UTF-8 terminal (terminal_utf8)
// would drop or replace every accented letter, so there the hook writes each
// byte from 0x80 up as its two-byte UTF-8 form; a text that is already valid
// UTF-8 (a name typed at such a terminal) passes unchanged. The conversion is
// done by hand: Latin-1 is the first 256 code points, and the C library's
// multibyte routines would need setlocale, which the toolkit never calls.
#include <stdint.h>
#include <string.h>

#include "toolkit/console/accent_internal.h"
#include "toolkit/console/console.h"
#include "toolkit/console/toolkit_internal.h"

namespace tavorin {

namespace {

/* Length of the well-formed UTF-8 character at `p`, given `left` bytes
   there, or 0 when none starts there: the lead byte's form (utf8_lead)
   with every byte it announces present. */
size_t character_length(const unsigned char* p, size_t left) {
  Utf8Lead form = utf8_lead(p[0]);
  if (form.length <= 1) return form.length;
  if (left < form.length || p[1] < form.low || p[1] > form.high) return 0;
  for (size_t i = 2; i < form.length; ++i) {
    if (!utf8_continuation(p[i])) return 0;
  }
  return form.length;
}

/* Writes the first `count` bytes of `source` as UTF-8 (each one from 0x80
   up as two bytes), `written` bytes in all. Back to front when the
   destination lies at or after the source, so the same buffer works: every
   byte written there has been read already. */
void latin1_to_utf8(const char* source, size_t count, char* destination, size_t written) {
  const unsigned char* in = reinterpret_cast<const unsigned char*>(source);
  unsigned char* out = reinterpret_cast<unsigned char*>(destination);
  if (destination >= source) {
    size_t j = written;
    for (size_t i = count; i-- > 0;) {
      unsigned char b = in[i];
      if (b < 0x80) {
        out[--j] = b;
      } else {
        out[--j] = static_cast<unsigned char>(0x80 | (b & 0x3F));
        out[--j] = static_cast<unsigned char>(0xC0 | (b >> 6));
      }
    }
  } else {
    size_t j = 0;
    for (size_t i = 0; i < count; ++i) {
      unsigned char b = in[i];
      if (b < 0x80) {
        out[j++] = b;
      } else {
        out[j++] = static_cast<unsigned char>(0xC0 | (b >> 6));
        out[j++] = static_cast<unsigned char>(0x80 | (b & 0x3F));
      }
    }
  }
}

}  // namespace

bool utf8_valid(const char* text, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  size_t at = 0;
  while (at < length) {
    size_t n = character_length(p + at, length - at);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

/* Three cases: Latin-1 terminal (bytes as they are, cut anywhere); UTF-8
   text for a UTF-8 terminal (as it is, cut before a character that would
   not fit whole); anything else for a UTF-8 terminal (converted, one or two
   bytes per source byte, stopping at the first that would not fit). */
size_t hook_copy(const char* source, size_t source_limit, char* destination, size_t capacity,
                 bool utf8) {
  size_t room = capacity - 1;
  size_t taken = strnlen(source, source_limit);
  size_t whole = taken < source_limit ? taken : taken + strlen(source + taken);
  if (!utf8 || utf8_valid(source, whole)) {
    size_t out = taken < room ? taken : room;
    if (utf8) {
      while (out > 0 && out < whole && utf8_continuation(source[out])) --out;
    }
    memmove(destination, source, out);
    destination[out] = '\0';
    return out;
  }
  size_t count = 0, written = 0;
  for (; count < taken; ++count) {
    size_t width = static_cast<unsigned char>(source[count]) < 0x80 ? 1 : 2;
    if (written + width > room) break;
    written += width;
  }
  latin1_to_utf8(source, count, destination, written);
  destination[written] = '\0';
  return written;
}

char* acc_chfunc(const char* source) {
  hook_copy(source, SIZE_MAX, chfunc, sizeof chfunc, terminal_utf8() != 0);
  return chfunc;
}

size_t text_columns(const char* text, bool utf8) {
  size_t columns = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (!utf8 || !utf8_continuation(*p)) ++columns;
  }
  return columns;
}

}  // namespace tavorin

char* acc(const char* source, char* destination) {
  tavorin::hook_copy(source, SIZE_MAX, destination, SIZE_MAX, terminal_utf8() != 0);
  return destination;
}

char* invers_acc(char* text) { return text; }

/* At most a line buffer's 254 bytes of the text are shown; converted they
   take at most 508 bytes of chfunc. "%s" keeps percent signs uninterpreted. */
void putsacc(const char* text) {
  tavorin::hook_copy(text, tavorin::kLineBufferSize - 1, chfunc, sizeof chfunc,
                     terminal_utf8() != 0);
  printf("%s", chfunc);
}

/* One char cannot hold a two-byte UTF-8 letter: the letter then comes back
   as it was, and chfunc holds its UTF-8 form. */
char accchar(char c) {
  char one[2] = {c, '\0'};
  size_t written = tavorin::hook_copy(one, 1, chfunc, sizeof chfunc, terminal_utf8() != 0);
  return written == 1 ? chfunc[0] : c;
}

/* A text that would not fit chfunc is left as it is rather than cut: cutting
   would lose the caller's data. The caller's buffer is unknown, so the result
   never takes more bytes than the text did; what the conversion could not
   fit is dropped from the end, whole characters at a time. */
void transacc(char* text) {
  size_t length = strnlen(text, sizeof chfunc);
  if (length >= sizeof chfunc) return;
  size_t written = tavorin::hook_copy(text, length, chfunc, length + 1, terminal_utf8() != 0);
  memmove(text, chfunc, written + 1);
}
