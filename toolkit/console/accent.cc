// The accent hook and the output routines built on it. Texts are Latin-1;
// on a UTF-8 terminal each byte from 0x80 up becomes its two-byte UTF-8 form
// unless it belongs to a well-formed UTF-8 character, which passes as it is.
// Done by hand: the C library's multibyte routines would need setlocale.
#include <stdint.h>
#include <string.h>

#include "toolkit/console/accent_internal.h"
#include "toolkit/console/console.h"
#include "toolkit/console/toolkit_internal.h"
#include "toolkit/unicode/unicode.h"

namespace tavorin {

namespace {

/* The bytes the unit at `p` (a well-formed UTF-8 character, or one byte)
   takes in the source, given `left` bytes there, and in the result. */
void unit_at(const char* p, size_t left, size_t* in, size_t* out) {
  size_t length = static_cast<unsigned char>(p[0]) < 0x80 ? 1 : utf8_car(p, left, nullptr);
  if (length == 0) {
    *in = 1;
    *out = 2;
  } else {
    *in = length;
    *out = length;
  }
}

/* Whether the UTF-8 character that would end at p[i] is well formed, from
   the bytes p[i - 3] to p[i] alone: read back to front, that is all that
   is left of the source. A lead byte at k starts a well-formed character
   exactly when the character it announces is well formed, and no such
   character covers another lead byte, so this finds the characters a
   reading from the front finds. Returns its length, or 0. */
size_t character_ending_at(const unsigned char* p, size_t i) {
  for (size_t back = 1; back <= 3 && back <= i; ++back) {
    size_t k = i - back;
    unsigned char lead = p[k];
    if (lead < 0xc0) continue;
    size_t announced = lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    if (announced != back + 1) return 0;
    return utf8_car(reinterpret_cast<const char*>(p + k), back + 1, nullptr) == back + 1
               ? back + 1
               : 0;
  }
  return 0;
}

/* Writes the first `count` bytes of `source` for a UTF-8 terminal, `written`
   bytes in all: each well-formed character as it is, each other byte from
   0x80 up as its two-byte UTF-8 form. Back to front, so that the same
   buffer works: every byte written there has been read already. */
void mixed_to_utf8(const char* source, size_t count, char* destination, size_t written) {
  const unsigned char* in = reinterpret_cast<const unsigned char*>(source);
  unsigned char* out = reinterpret_cast<unsigned char*>(destination);
  size_t j = written;
  for (size_t i = count; i-- > 0;) {
    unsigned char b = in[i];
    if (b < 0x80) {
      out[--j] = b;
      continue;
    }
    size_t length = character_ending_at(in, i);
    if (length > 0) {
      for (size_t k = 0; k < length; ++k) out[j - 1 - k] = in[i - k];
      j -= length;
      i -= length - 1;
    } else {
      out[--j] = static_cast<unsigned char>(0x80 | (b & 0x3F));
      out[--j] = static_cast<unsigned char>(0xC0 | (b >> 6));
    }
  }
}

}  // namespace

/* Three cases: Latin-1 terminal (bytes as they are, cut anywhere); UTF-8
   text for a UTF-8 terminal (as it is, cut before a character that would
   not fit whole); anything else for a UTF-8 terminal (its characters kept,
   its other bytes converted, stopping at the first unit that would not
   fit). */
size_t hook_copy(const char* source, size_t source_limit, char* destination, size_t capacity,
                 bool utf8) {
  size_t room = capacity - 1;
  size_t taken = strnlen(source, source_limit);
  size_t whole = taken < source_limit ? taken : taken + strlen(source + taken);
  if (!utf8 || utf8_valide(source, whole)) {
    size_t out = taken < room ? taken : room;
    if (utf8) {
      while (out > 0 && out < whole && utf8_debut(source + out, 1) == 0) --out;
    }
    memmove(destination, source, out);
    destination[out] = '\0';
    return out;
  }
  // A character is judged on the whole text: one that the source limit
  // cuts is not taken, rather than shown as the Latin-1 bytes it is not.
  size_t count = 0, written = 0;
  while (count < taken) {
    size_t in, out;
    unit_at(source + count, whole - count, &in, &out);
    if (count + in > taken || written + out > room) break;
    written += out;
    count += in;
  }
  if (destination < source) {
    // Front to back is then the safe way; the same conversion.
    const char* from = source;
    char* to = destination;
    while (from < source + count) {
      size_t in, out;
      unit_at(from, static_cast<size_t>(source + count - from), &in, &out);
      if (out == in) {
        memmove(to, from, in);
      } else {
        unsigned char b = static_cast<unsigned char>(*from);
        to[0] = static_cast<char>(0xC0 | (b >> 6));
        to[1] = static_cast<char>(0x80 | (b & 0x3F));
      }
      from += in;
      to += out;
    }
  } else {
    mixed_to_utf8(source, count, destination, written);
  }
  destination[written] = '\0';
  return written;
}

char* acc_chfunc(const char* source) {
  hook_copy(source, SIZE_MAX, chfunc, sizeof chfunc, terminal_utf8() != 0);
  return chfunc;
}

size_t text_columns(const char* text, bool utf8) {
  size_t length = strlen(text);
  return utf8 ? largeur_texte(text, length) : length;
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
