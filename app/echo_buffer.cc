#include "app/echo_buffer.h"

#include <errno.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TAVORIN_ECHO_AVX2 1
#endif

namespace tavorin {
namespace {

// Whether `byte` cannot be written as it is (see echo_buffer.h). A CR and,
// on a UTF-8 terminal, a C2 count: what becomes of them depends on the next
// byte.
constexpr bool needs_care(unsigned byte, bool utf8) {
  if (byte == '\t' || byte == '\n') return false;
  if (byte < 0x20 || byte == 0x7f) return true;
  return utf8 ? byte == 0xc2 : byte >= 0x80 && byte <= 0x9f;
}

// needs_care for every byte, [0] for Latin-1 and [1] for UTF-8.
struct CareTable {
  bool care[2][256];
  constexpr CareTable() : care() {
    for (unsigned byte = 0; byte < 256; ++byte) {
      care[0][byte] = needs_care(byte, false);
      care[1][byte] = needs_care(byte, true);
    }
  }
};
constexpr CareTable kCare;

/* The scan below looks at a whole block of plain text in few operations per
   byte: a quick test passes bytes 0x20 to 0x7E and LF (adding 1 and
   comparing as signed bytes puts everything else below 0x21); only a stretch
   where it fails gets the exact test. On Latin-1 a control of C0 or C1 is a
   byte whose bits 0x60 are both clear; on UTF-8 a C0 control is a byte no
   greater than 0x1F. */

#if defined(__SSE2__)
inline __m128i load16(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline __m128i maybe_care16(__m128i v) {
  __m128i outside = _mm_cmpgt_epi8(_mm_set1_epi8(0x21), _mm_add_epi8(v, _mm_set1_epi8(1)));
  return _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), outside);
}

template <bool kUtf8>
inline unsigned care_mask16(__m128i v) {
  __m128i control =
      kUtf8 ? _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1f)), v)
            : _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(0x60)), _mm_setzero_si128());
  __m128i allowed =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
  __m128i care = _mm_or_si128(_mm_andnot_si128(allowed, control),
                              _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7f)));
  if (kUtf8) care = _mm_or_si128(care, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xc2))));
  return static_cast<unsigned>(_mm_movemask_epi8(care));
}

/* Where the first byte needing care is in p[0, n), or n; whole 64-byte
   stretches first, then 16 bytes at a time. */
template <bool kUtf8>
size_t plain_run16(const unsigned char* p, size_t n) {
  size_t i = 0;
  while (i + 64 <= n) {
    __m128i low = _mm_or_si128(maybe_care16(load16(p + i)), maybe_care16(load16(p + i + 16)));
    __m128i high = _mm_or_si128(maybe_care16(load16(p + i + 32)), maybe_care16(load16(p + i + 48)));
    __m128i maybe = _mm_or_si128(low, high);
    if (_mm_movemask_epi8(maybe) == 0) {
      i += 64;
      continue;
    }
    for (size_t end = i + 64; i < end; i += 16) {
      unsigned mask = care_mask16<kUtf8>(load16(p + i));
      if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
    }
  }
  for (; i + 16 <= n; i += 16) {
    unsigned mask = care_mask16<kUtf8>(load16(p + i));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
  }
  for (; i < n; ++i) {
    if (kCare.care[kUtf8][p[i]]) return i;
  }
  return n;
}
#endif

#if defined(TAVORIN_ECHO_AVX2)
// The same, 32 bytes at a time, on processors that have AVX2.
__attribute__((target("avx2"))) inline __m256i load32(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline __m256i maybe_care32(__m256i v) {
  __m256i outside =
      _mm256_cmpgt_epi8(_mm256_set1_epi8(0x21), _mm256_add_epi8(v, _mm256_set1_epi8(1)));
  return _mm256_andnot_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')), outside);
}

template <bool kUtf8>
__attribute__((target("avx2"))) inline unsigned care_mask32(__m256i v) {
  __m256i control = kUtf8 ? _mm256_cmpeq_epi8(_mm256_min_epu8(v, _mm256_set1_epi8(0x1f)), v)
                          : _mm256_cmpeq_epi8(_mm256_and_si256(v, _mm256_set1_epi8(0x60)),
                                              _mm256_setzero_si256());
  __m256i allowed = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\t')),
                                    _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')));
  __m256i care = _mm256_or_si256(_mm256_andnot_si256(allowed, control),
                                 _mm256_cmpeq_epi8(v, _mm256_set1_epi8(0x7f)));
  if (kUtf8) {
    care = _mm256_or_si256(care, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(0xc2))));
  }
  return static_cast<unsigned>(_mm256_movemask_epi8(care));
}

template <bool kUtf8>
__attribute__((target("avx2"))) size_t plain_run32(const unsigned char* p, size_t n) {
  size_t i = 0;
  while (i + 128 <= n) {
    __m256i low = _mm256_or_si256(maybe_care32(load32(p + i)), maybe_care32(load32(p + i + 32)));
    __m256i high =
        _mm256_or_si256(maybe_care32(load32(p + i + 64)), maybe_care32(load32(p + i + 96)));
    __m256i maybe = _mm256_or_si256(low, high);
    if (_mm256_movemask_epi8(maybe) == 0) {
      i += 128;
      continue;
    }
    for (size_t end = i + 128; i < end; i += 32) {
      unsigned mask = care_mask32<kUtf8>(load32(p + i));
      if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
    }
  }
  for (; i + 32 <= n; i += 32) {
    unsigned mask = care_mask32<kUtf8>(load32(p + i));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
  }
  for (; i < n; ++i) {
    if (kCare.care[kUtf8][p[i]]) return i;
  }
  return n;
}

/* Asked once, at start: __builtin_cpu_init must come first when the answer
   is wanted before main. */
bool processor_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
const bool kHasAvx2 = processor_has_avx2();
#endif

/* Where the first byte needing care is in p[0, n), or n, by the widest scan
   the processor has. */
template <bool kUtf8>
size_t plain_run(const unsigned char* p, size_t n) {
#if defined(TAVORIN_ECHO_AVX2)
  if (kHasAvx2) return plain_run32<kUtf8>(p, n);
#endif
#if defined(__SSE2__)
  return plain_run16<kUtf8>(p, n);
#else
  for (size_t i = 0; i < n; ++i) {
    if (kCare.care[kUtf8][p[i]]) return i;
  }
  return n;
#endif
}

}  // namespace

/* Fills the buffer up to the next scan, scans, and writes the buffer out
   when it is full, as often as the piece needs. */
void EchoBuffer::PutLong(const char* bytes, size_t length) {
  while (length > limit_ - used_) {
    size_t room = limit_ - used_;
    memcpy(buffer_ + used_, bytes, room);
    used_ = limit_;
    bytes += room;
    length -= room;
    Scan();
    if (used_ == kCapacity) Pass(false);
    limit_ = used_ + kScanStep < kCapacity ? used_ + kScanStep : kCapacity;
  }
  memcpy(buffer_ + used_, bytes, length);
  used_ += length;
}

/* Converted a stretch at a time into a small buffer of its own. */
void EchoBuffer::PutLatin1(const char* bytes, size_t length) {
  char converted[512];
  while (length > 0) {
    size_t used = 0, taken = 0;
    for (; taken < length && used + 2 <= sizeof converted; ++taken) {
      unsigned char byte = static_cast<unsigned char>(bytes[taken]);
      if (byte < 0x80) {
        converted[used++] = static_cast<char>(byte);
      } else {
        converted[used++] = static_cast<char>(0xc0 | (byte >> 6));
        converted[used++] = static_cast<char>(0x80 | (byte & 0x3f));
      }
    }
    Put(converted, used);
    bytes += taken;
    length -= taken;
  }
}

/* Looks for the first byte needing care among the bytes not yet scanned,
   until one is found. */
void EchoBuffer::Scan() {
  if (first_care_ == kCapacity && scanned_ < used_) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(buffer_) + scanned_;
    size_t n = used_ - scanned_;
    size_t plain = utf8_ ? plain_run<true>(bytes, n) : plain_run<false>(bytes, n);
    if (plain < n) first_care_ = scanned_ + plain;
  }
  scanned_ = used_;
}

/* Judges the bytes gathered and writes them out. Plain text, the common
   case, goes out as it is in one write. When the block is not the `last`,
   a CR or C2 that ends it stays gathered: the next byte decides. */
void EchoBuffer::Pass(bool last) {
  Scan();
  if (first_care_ == kCapacity) {
    WriteAll(buffer_, used_);
    used_ = 0;
  } else if (utf8_) {
    ShowFrom<true>(first_care_, last);
  } else {
    ShowFrom<false>(first_care_, last);
  }
  scanned_ = 0;
  first_care_ = kCapacity;
  limit_ = used_ + kScanStep;
}

/* Shows the block whose first byte needing care is at `first`: plain runs
   as they are, each other byte in caret notation, looking at the byte after
   a CR or a C2. */
template <bool kUtf8>
void EchoBuffer::ShowFrom(size_t first, bool last) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(buffer_);
  const size_t n = used_;
  size_t from = 0;
  size_t at = first;
  unsigned char held = 0;
  while (at < n) {
    Emit(buffer_ + from, at - from);
    unsigned char byte = bytes[at];
    bool has_next = at + 1 < n;
    unsigned char next = has_next ? bytes[at + 1] : 0;
    size_t taken = 1;
    if (!has_next && !last && (byte == '\r' || (kUtf8 && byte == 0xc2))) {
      held = byte;
      from = n;
      break;
    }
    if (byte == '\r') {
      if (next == '\n') {
        EmitShort("\r", 1);
      } else {
        EmitShort("^M", 2);
      }
    } else if (kUtf8 && byte == 0xc2) {
      if (next >= 0x80 && next <= 0x9f) {
        const char shown[4] = {'M', '-', '^', static_cast<char>('@' + (next - 0x80))};
        EmitShort(shown, 4);
        taken = 2;
      } else {
        EmitShort("\xc2", 1);
      }
    } else if (byte == 0x7f) {
      EmitShort("^?", 2);
    } else if (byte >= 0x80) {
      const char shown[4] = {'M', '-', '^', static_cast<char>('@' + (byte - 0x80))};
      EmitShort(shown, 4);
    } else {
      const char shown[2] = {'^', static_cast<char>('@' + byte)};
      EmitShort(shown, 2);
    }
    from = at + taken;
    at = from + plain_run<kUtf8>(bytes + from, n - from);
  }
  Emit(buffer_ + from, n - from);
  WriteShown();
  used_ = 0;
  if (held != 0) buffer_[used_++] = static_cast<char>(held);
}

/* Adds a run to what is shown; a run too long for it is written apart. */
void EchoBuffer::Emit(const char* bytes, size_t length) {
  if (length > kCapacity - shown_used_) {
    WriteShown();
    if (length >= kCapacity) {
      WriteAll(bytes, length);
      return;
    }
  }
  memcpy(shown_ + shown_used_, bytes, length);
  shown_used_ += length;
}

/* The few bytes that show one byte needing care. */
void EchoBuffer::EmitShort(const char* bytes, size_t length) {
  if (length > kCapacity - shown_used_) WriteShown();
  memcpy(shown_ + shown_used_, bytes, length);
  shown_used_ += length;
}

void EchoBuffer::WriteShown() {
  WriteAll(shown_, shown_used_);
  shown_used_ = 0;
}

void EchoBuffer::WriteAll(const char* bytes, size_t length) {
  size_t done = 0;
  while (fd_ >= 0 && done < length) {
    ssize_t n = write(fd_, bytes + done, length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
}

}  // namespace tavorin
