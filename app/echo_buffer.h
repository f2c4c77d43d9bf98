// The echo of the comparison: pieces gathered into large blocks for few
// large writes, with every control character made visible, as cat -v does,
// so no file can drive the terminal:
//   - C0 controls other than TAB and LF: ^@ ... ^_; DEL: ^?;
//   - CR: raw only when the next byte of the echo is an LF, else ^M;
//   - C1 controls: M-^@ ... M-^_ (the bytes 0x80-0x9F on a Latin-1 terminal,
//     C2 80 to C2 9F on a UTF-8 one, where other 0x80-0x9F bytes are text);
//   - every other byte as it is.
// The rule holds across pieces and files; a CR or C2 ending a block waits
// for the next one, and Flush writes a last CR as ^M and a last C2 as it is.
#ifndef TAVORIN_APP_ECHO_BUFFER_H_
#define TAVORIN_APP_ECHO_BUFFER_H_

#include <stddef.h>
#include <string.h>

namespace tavorin {

class EchoBuffer {
 public:
  // Writes go to `fd`; a negative `fd` discards them (a null sink). `utf8`
  // says how the terminal reads bytes: UTF-8 (true) or Latin-1 (false).
  EchoBuffer(int fd, bool utf8) : fd_(fd), utf8_(utf8) {}
  EchoBuffer(const EchoBuffer&) = delete;
  EchoBuffer& operator=(const EchoBuffer&) = delete;

  // Adds `length` bytes to the echo, any length. Called once per piece, so
  // the common case is a copy.
  void Put(const char* bytes, size_t length) {
    if (length > limit_ - used_) {
      PutLong(bytes, length);
      return;
    }
    memcpy(buffer_ + used_, bytes, length);
    used_ += length;
  }
  // Adds `length` bytes read as Windows-1252, each byte from 0x80 up as the
  // UTF-8 form of the character it stands for (0x92 is U+2019, 0xE9 U+00E9):
  // how a UTF-8 echo shows a line that is not UTF-8. The five bytes that
  // Windows-1252 leaves undefined become C1 controls (C2 81 ...), shown in
  // caret notation.
  void PutCp1252(const char* bytes, size_t length);
  // Whether the echo is for a UTF-8 terminal.
  bool utf8() const { return utf8_; }
  // Writes out everything gathered, shown as the rule says. Write errors
  // are ignored, as for any output to the console.
  void Flush() { Pass(true); }

 private:
  static constexpr size_t kCapacity = 256 * 1024;
  // The bytes gathered are scanned every kScanStep bytes, while they are
  // still in the processor's first cache.
  static constexpr size_t kScanStep = 16 * 1024;

  void PutLong(const char* bytes, size_t length);
  void Scan();
  void Pass(bool last);
  template <bool kUtf8>
  void ShowFrom(size_t first, bool last);
  void Emit(const char* bytes, size_t length);
  void EmitShort(const char* bytes, size_t length);
  void WriteShown();
  void WriteAll(const char* bytes, size_t length);

  int fd_;
  bool utf8_;
  // The bytes gathered, as read; those before `scanned_` are scanned, and
  // the first of them needing care is at `first_care_` (kCapacity: none).
  size_t used_ = 0;
  size_t limit_ = kScanStep;
  size_t scanned_ = 0;
  size_t first_care_ = kCapacity;
  char buffer_[kCapacity];
  // What a block with bytes needing care becomes; untouched by plain text.
  size_t shown_used_ = 0;
  char shown_[kCapacity];
};

}  // namespace tavorin

#endif  // TAVORIN_APP_ECHO_BUFFER_H_
