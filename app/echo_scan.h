// The rule of the echo (echo_buffer.h) for single bytes, and the scan that
// finds the first byte it concerns in a block of text.
//
// The rule is stated once, as the ranges of kCareRanges. The scalar test
// and the scan are both read from those ranges; the scan is written once,
// for any vector width, and built for 16 bytes at a time (SSE2) and, in a
// file compiled for AVX2 alone (echo_scan_avx2.cc), for 32, which the
// program takes when the processor has it.
#ifndef TAVORIN_APP_ECHO_SCAN_H_
#define TAVORIN_APP_ECHO_SCAN_H_

#include <stddef.h>
#include <string.h>

#include "app/processor.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace tavorin {

// The bytes from `first` to `last`, both included.
struct ByteRange {
  unsigned char first;
  unsigned char last;
};

// The bytes that cannot be written as they are, [0] on a Latin-1 terminal
// and [1] on a UTF-8 one: the C0 controls but TAB and LF, and DEL, on both;
// the C1 controls on Latin-1, and on UTF-8 the C2 that may begin one. A CR
// and a C2 count: what becomes of them depends on the next byte.
constexpr size_t kCareRangeCount = 4;
constexpr ByteRange kCareRanges[2][kCareRangeCount] = {
    {{0x00, 0x08}, {0x0b, 0x1f}, {0x7f, 0x7f}, {0x80, 0x9f}},
    {{0x00, 0x08}, {0x0b, 0x1f}, {0x7f, 0x7f}, {0xc2, 0xc2}},
};

// Whether `byte` cannot be written as it is on a UTF-8 (`utf8`) or Latin-1
// terminal.
constexpr bool needs_care(unsigned char byte, bool utf8) {
  for (const ByteRange& range : kCareRanges[utf8]) {
    if (byte >= range.first && byte <= range.last) return true;
  }
  return false;
}

namespace echo_scan {

// needs_care for every byte, [0] for Latin-1 and [1] for UTF-8: the scalar
// scan's test.
struct CareTable {
  bool care[2][256];
  constexpr CareTable() : care() {
    for (unsigned byte = 0; byte < 256; ++byte) {
      care[0][byte] = needs_care(static_cast<unsigned char>(byte), false);
      care[1][byte] = needs_care(static_cast<unsigned char>(byte), true);
    }
  }
};
inline constexpr CareTable kCare;

#if defined(TAVORIN_ECHO_AVX2)
// The scan 32 bytes at a time (echo_scan_avx2.cc, built on x86-64, where
// the build defines TAVORIN_ECHO_AVX2); only for a processor that has AVX2,
// as kProcessorHasAvx2 (app/processor.h) tells.
size_t plain_run_avx2_latin1(const unsigned char* p, size_t n);
size_t plain_run_avx2_utf8(const unsigned char* p, size_t n);
#endif

// What follows is compiled once for each instruction set that includes this
// header, so it is kept to each file (internal linkage): the AVX2 file's
// code never stands in for the rest of the program's.
namespace {

/* The scalar scan: the few bytes after the last whole vector, or every
   byte where the processor has no vectors. */
template <bool kUtf8>
size_t plain_run_by_byte(const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (kCare.care[kUtf8][p[i]]) return i;
  }
  return n;
}

#if defined(__SSE2__)
// `kWidth` bytes at a time, in the compiler's vectors: its operators work
// byte by byte, and a comparison gives 0xFF where it holds, 0 elsewhere.
// Built for 16 bytes (SSE2) and 32 (AVX2).
template <size_t kWidthBytes>
struct Lanes {
  static constexpr size_t kWidth = kWidthBytes;
  typedef unsigned char Bytes __attribute__((vector_size(kWidthBytes)));
  typedef signed char SignedBytes __attribute__((vector_size(kWidthBytes)));

  static Bytes load(const unsigned char* p) {
    Bytes v;
    memcpy(&v, p, kWidth);
    return v;
  }
  // One bit per byte, the byte's high bit.
  static unsigned mask(SignedBytes v) {
    if constexpr (kWidth == 16) {
      return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(v)));
    } else {
      return static_cast<unsigned>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(v)));
    }
  }
};

/* The bytes of `v` within `range`, as 0xFF: those whose distance above
   range.first, as an unsigned byte, is at most the range's width. A range of
   one byte is a plain comparison. */
template <class L>
typename L::SignedBytes in_range(typename L::Bytes v, ByteRange range) {
  if (range.first == range.last) return v == range.first;
  typename L::Bytes above = v - range.first;
  return above <= static_cast<unsigned char>(range.last - range.first);
}

/* The bytes of `v` that need care, one bit each: the union of the ranges. */
template <class L, bool kUtf8>
unsigned care_mask(typename L::Bytes v) {
  static_assert(kCareRangeCount == 4, "care_mask joins four ranges");
  const ByteRange* ranges = kCareRanges[kUtf8];
  return L::mask((in_range<L>(v, ranges[0]) | in_range<L>(v, ranges[1])) |
                 (in_range<L>(v, ranges[2]) | in_range<L>(v, ranges[3])));
}

/* A quick test that passes most text, in fewer operations than the exact
   one: the bytes 0x20 to 0x7E and LF pass (adding 1, which wraps 0xFF to 0,
   and comparing as signed bytes puts every other byte below 0x21). Every
   byte needing care fails it; so do TAB and the bytes from 0x80 up, which
   the exact test then judges. */
template <class L>
typename L::SignedBytes maybe_care(typename L::Bytes v) {
  typename L::SignedBytes next = reinterpret_cast<typename L::SignedBytes>(v + 1);
  return (next < 0x21) & (v != '\n');
}

/* Where the first byte needing care is in p[0, n), or n. Stretches of four
   vectors pass the quick test first; a stretch that fails it, and what is
   left after the last whole stretch, get the exact test a vector at a time;
   the last few bytes, the scalar one. */
template <class L, bool kUtf8>
size_t plain_run_by(const unsigned char* p, size_t n) {
  constexpr size_t kWidth = L::kWidth;
  size_t i = 0;
  while (i + 4 * kWidth <= n) {
    if (L::mask((maybe_care<L>(L::load(p + i)) | maybe_care<L>(L::load(p + i + kWidth))) |
                (maybe_care<L>(L::load(p + i + 2 * kWidth)) |
                 maybe_care<L>(L::load(p + i + 3 * kWidth)))) == 0) {
      i += 4 * kWidth;
      continue;
    }
    for (size_t end = i + 4 * kWidth; i < end; i += kWidth) {
      unsigned mask = care_mask<L, kUtf8>(L::load(p + i));
      if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
    }
  }
  for (; i + kWidth <= n; i += kWidth) {
    unsigned mask = care_mask<L, kUtf8>(L::load(p + i));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
  }
  return i + plain_run_by_byte<kUtf8>(p + i, n - i);
}
#endif

}  // namespace
}  // namespace echo_scan

namespace {

/* Where the first byte needing care is in p[0, n), or n, by the widest scan
   the processor has. */
template <bool kUtf8>
size_t plain_run(const unsigned char* p, size_t n) {
#if defined(TAVORIN_ECHO_AVX2)
  if (kProcessorHasAvx2) {
    return kUtf8 ? echo_scan::plain_run_avx2_utf8(p, n) : echo_scan::plain_run_avx2_latin1(p, n);
  }
#endif
#if defined(__SSE2__)
  return echo_scan::plain_run_by<echo_scan::Lanes<16>, kUtf8>(p, n);
#else
  return echo_scan::plain_run_by_byte<kUtf8>(p, n);
#endif
}

}  // namespace
}  // namespace tavorin

#endif  // TAVORIN_APP_ECHO_SCAN_H_
