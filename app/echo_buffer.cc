#include "app/echo_buffer.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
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

#if defined(__SSE2__)
/* One bit per byte of `v` that needs care, sixteen at once. On Latin-1 a
   control of C0 or C1 is a byte whose bits 0x60 are both clear; on UTF-8 a
   C0 control is a byte no greater than 0x1F. */
template <bool kUtf8>
inline unsigned care_mask(__m128i v) {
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

inline __m128i load16(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

/* How many bytes at the start of `p` are written as they are. Plain text has
   no byte needing care, so this is the hot path: sixteen bytes at a time
   where the processor allows, the last ones by a load that overlaps what was
   already scanned (those bytes are known to be plain, so they add no bit). */
template <bool kUtf8>
inline size_t plain_run(const unsigned char* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    for (; i + 16 <= n; i += 16) {
      unsigned mask = care_mask<kUtf8>(load16(p + i));
      if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
    }
    if (i == n) return n;
    unsigned mask = care_mask<kUtf8>(load16(p + n - 16));
    return mask != 0 ? n - 16 + static_cast<size_t>(__builtin_ctz(mask)) : n;
  }
#endif
  while (i < n && !kCare.care[kUtf8][p[i]]) ++i;
  return i;
}

}  // namespace

void EchoBuffer::Put(const char* bytes, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  if (utf8_) {
    PutIn<true>(p, length);
  } else {
    PutIn<false>(p, length);
  }
}

/* Runs of plain bytes are copied whole; each byte needing care is shown or
   held back, and a held byte is settled by the byte that follows it. */
template <bool kUtf8>
void EchoBuffer::PutIn(const unsigned char* p, size_t n) {
  while (n > 0) {
    if (held_ != 0 && Settle(*p)) {
      ++p;
      --n;
      continue;
    }
    size_t run = plain_run<kUtf8>(p, n);
    Append(p, run);
    p += run;
    n -= run;
    if (n == 0) return;
    Show(*p);
    ++p;
    --n;
  }
}

/* Writes the held byte as `next` decides, and says whether `next` was used
   up with it (the second byte of a C1 control). */
bool EchoBuffer::Settle(unsigned char next) {
  unsigned char held = held_;
  held_ = 0;
  if (held == '\r') {
    if (next == '\n') {
      AppendShort("\r", 1);
    } else {
      AppendShort("^M", 2);
    }
    return false;
  }
  if (next >= 0x80 && next <= 0x9f) {
    const char shown[4] = {'M', '-', '^', static_cast<char>('@' + (next - 0x80))};
    AppendShort(shown, 4);
    return true;
  }
  AppendShort("\xc2", 1);
  return false;
}

/* Writes one byte that needs care in caret notation, or holds it back when
   the next byte decides (a CR, or a C2 on UTF-8). */
void EchoBuffer::Show(unsigned char byte) {
  if (byte == '\r' || (utf8_ && byte == 0xc2)) {
    held_ = byte;
  } else if (byte == 0x7f) {
    AppendShort("^?", 2);
  } else if (byte >= 0x80) {
    const char shown[4] = {'M', '-', '^', static_cast<char>('@' + (byte - 0x80))};
    AppendShort(shown, 4);
  } else {
    const char shown[2] = {'^', static_cast<char>('@' + byte)};
    AppendShort(shown, 2);
  }
}

/* Copies bytes in, writing the buffer out each time it fills. */
void EchoBuffer::Append(const unsigned char* bytes, size_t length) {
  while (length > kCapacity - used_) {
    size_t room = kCapacity - used_;
    memcpy(buffer_ + used_, bytes, room);
    used_ = kCapacity;
    bytes += room;
    length -= room;
    WriteOut();
  }
  memcpy(buffer_ + used_, bytes, length);
  used_ += length;
}

/* The few bytes that show one byte needing care. */
void EchoBuffer::AppendShort(const char* bytes, size_t length) {
  if (length > kCapacity - used_) WriteOut();
  memcpy(buffer_ + used_, bytes, length);
  used_ += length;
}

/* A held CR has no LF after it in the echo, and a held C2 no second byte. */
void EchoBuffer::Flush() {
  if (held_ == '\r') {
    AppendShort("^M", 2);
  } else if (held_ != 0) {
    AppendShort("\xc2", 1);
  }
  held_ = 0;
  WriteOut();
}

void EchoBuffer::WriteOut() {
  size_t done = 0;
  while (fd_ >= 0 && done < used_) {
    ssize_t n = write(fd_, buffer_ + done, used_ - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  used_ = 0;
}

}  // namespace tavorin
