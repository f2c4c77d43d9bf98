// Reading a file as the comparison sees it: pieces of at most 254 bytes, each
// ending just after a line end when one comes within 254 bytes. A longer line
// is thus several pieces, and only the last carries the line end. NUL bytes
// are ordinary bytes of a piece.
//
// A piece that does not end a line comes with a look at the bytes after it
// (Ahead): enough to finish a character cut at the piece's end, or to see the
// LF after a CR that ends the piece, or that the file ends there.
#ifndef TAVORIN_APP_LINE_READER_H_
#define TAVORIN_APP_LINE_READER_H_

#include <stddef.h>
#include <sys/types.h>

#include "app/line_buffer.h"

namespace tavorin {

class LineReader {
 public:
  static constexpr size_t kMaxPiece = kLineBufferSize - 1;

  explicit LineReader(int fd) : fd_(fd) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Points `piece` at the next piece and returns its length; 0 at end of
  // file, -1 on a read error (errno tells which). The piece stays valid until
  // the next call.
  ssize_t Next(const char** piece);
  // The bytes of the file that follow the last piece, already read: after a
  // piece that does not end in a line end, at least kAhead of them, or all
  // that are left (none: the file ends with that piece). Valid as the piece.
  size_t Ahead(const char** bytes) const {
    *bytes = buffer_ + begin_;
    return end_ - begin_;
  }

  static constexpr size_t kAhead = 3;

 private:
  // Moves what is left to the front and reads more; false on a read error.
  bool Refill();

  static constexpr size_t kCapacity = 128 * 1024;
  int fd_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
  char buffer_[kCapacity];
};

}  // namespace tavorin

#endif  // TAVORIN_APP_LINE_READER_H_
