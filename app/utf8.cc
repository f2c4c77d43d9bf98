#include "app/utf8.h"

#include "app/processor.h"

#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
#define TAVORIN_UTF8_AVX2 1
/* Thirty-two bytes at a time, for a text of at least 32 bytes; the last
   stretch is read as the last 32 bytes, overlapping what was read before,
   so that no byte past the end is read. */
__attribute__((target("avx2"))) bool has_high_byte32(const char* bytes, size_t length) {
  __m256i seen = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 32 <= length; i += 32) {
    seen = _mm256_or_si256(seen, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i)));
  }
  if (i < length) {
    seen = _mm256_or_si256(
        seen, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + length - 32)));
  }
  return _mm256_movemask_epi8(seen) != 0;
}

#endif

}  // namespace

/* A piece of text is asked this once per echo, and nearly every one is
   ASCII: the widest loads the processor has, the last one overlapping
   the one before, then eight bytes at a time. */
bool has_high_byte(const char* bytes, size_t length) {
#if defined(TAVORIN_UTF8_AVX2)
  if (kProcessorHasAvx2 && length >= 32) return has_high_byte32(bytes, length);
#endif
#if defined(__SSE2__)
  if (length >= 16) {
    __m128i seen = _mm_setzero_si128();
    for (size_t i = 0; i + 16 <= length; i += 16) {
      seen = _mm_or_si128(seen, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
    }
    const __m128i* last = reinterpret_cast<const __m128i*>(bytes + length - 16);
    seen = _mm_or_si128(seen, _mm_loadu_si128(last));
    return _mm_movemask_epi8(seen) != 0;
  }
#endif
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
