#include "app/echo_buffer.h"

#include <errno.h>
#include <stdint.h>
#include <unistd.h>

#include "app/echo_scan.h"
#include "toolkit/unicode/unicode.h"

namespace tavorin {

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

/* Converted a stretch at a time into a small buffer of its own; a
   character takes at most three bytes. */
void EchoBuffer::PutCp1252(const char* bytes, size_t length) {
  char converted[768];
  while (length > 0) {
    size_t used = 0, taken = 0;
    for (; taken < length && used + 3 <= sizeof converted; ++taken) {
      unsigned char byte = static_cast<unsigned char>(bytes[taken]);
      if (byte < 0x80) {
        converted[used++] = static_cast<char>(byte);
        continue;
      }
      uint32_t point = static_cast<uint32_t>(point_cp1252(byte));
      if (point < 0x800) {
        converted[used++] = static_cast<char>(0xc0 | (point >> 6));
      } else {
        converted[used++] = static_cast<char>(0xe0 | (point >> 12));
        converted[used++] = static_cast<char>(0x80 | ((point >> 6) & 0x3f));
      }
      converted[used++] = static_cast<char>(0x80 | (point & 0x3f));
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
