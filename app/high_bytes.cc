#include "app/high_bytes.h"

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

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
#define TAVORIN_HIGH_BYTES_AVX2 1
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
#if defined(TAVORIN_HIGH_BYTES_AVX2)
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

}  // namespace tavorin
