#include "app/utf8.h"

#include <stdint.h>
#include <string.h>

namespace tavorin {

/* The second byte's range rules out overlong forms (E0 80..9F, F0 80..8F),
   surrogates (ED A0..BF) and code points past U+10FFFF (F4 90..BF). */
size_t utf8_character_length(const unsigned char* bytes, size_t left) {
  unsigned char lead = bytes[0];
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (left < length || bytes[1] < low || bytes[1] > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (!utf8_continuation(bytes[i])) return 0;
  }
  return length;
}

/* Eight bytes at a time: a line of text is asked this once per echo, and
   nearly every line is ASCII. */
bool has_high_byte(const char* bytes, size_t length) {
  uint64_t seen = 0;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    memcpy(&word, bytes + i, 8);
    seen |= word;
  }
  for (; i < length; ++i) seen |= static_cast<unsigned char>(bytes[i]);
  return (seen & UINT64_C(0x8080808080808080)) != 0;
}

bool valid_utf8(const char* bytes, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  size_t at = 0;
  while (at < length) {
    if (p[at] < 0x80) {
      ++at;
      continue;
    }
    size_t n = utf8_character_length(p + at, length - at);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

}  // namespace tavorin
