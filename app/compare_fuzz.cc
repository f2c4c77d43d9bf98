// Fuzzes the comparison against a plain model of it: the input is split
// into two files at its first 0xFF 0xFE pair (or in the middle), both are
// compared for a Latin-1 and for a UTF-8 terminal, and the outcome, the line
// number and the echo must match what the model computes. Whatever the
// files, the echo must hand the terminal no control character: nothing
// below 0x20 but TAB, LF and a CR directly before LF, no DEL, and no C1
// control (0x80 to 0x9F on Latin-1, C2 80 to C2 9F on UTF-8).
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/compare.h"
#include "testing/memory_file.h"

namespace {

using tavorin::testing::MemoryFile;
using tavorin::testing::ReadAll;

// Pieces as the comparison sees them: up to 254 bytes, ending after "\n".
std::vector<std::string> model_pieces(const std::string& text) {
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && end - at < 254) {
      if (text[end++] == '\n') break;
    }
    pieces.push_back(text.substr(at, end - at));
    at = end;
  }
  return pieces;
}

// The echo rule applied to the whole stream at once, byte by byte.
std::string model_shown(const std::string& text, bool utf8) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c == '\r' && next == '\n') {
      shown += '\r';
    } else if (c == 0x7f) {
      shown += "^?";
    } else if (c < 0x20 && c != '\t' && c != '\n') {
      shown += {'^', static_cast<char>('@' + c)};
    } else if (!utf8 && c >= 0x80 && c <= 0x9f) {
      shown += {'M', '-', '^', static_cast<char>('@' + c - 0x80)};
    } else if (utf8 && c == 0xc2 && i + 1 < text.size() && next >= 0x80 && next <= 0x9f) {
      shown += {'M', '-', '^', static_cast<char>('@' + next - 0x80)};
      ++i;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

// Whether a terminal would take any byte of `text` as a control.
bool holds_control(const std::string& text, bool utf8) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c == '\t' || c == '\n' || (c == '\r' && i + 1 < text.size() && next == '\n')) continue;
    if (c < 0x20 || c == 0x7f) return true;
    if (!utf8 && c >= 0x80 && c <= 0x9f) return true;
    if (utf8 && c == 0xc2 && i + 1 < text.size() && next >= 0x80 && next <= 0x9f) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find("\xff\xfe");
  std::string first = split == std::string::npos ? input.substr(0, size / 2) : input.substr(0, split);
  std::string second = split == std::string::npos ? input.substr(size / 2) : input.substr(split + 2);

  // The model.
  std::vector<std::string> a = model_pieces(first), b = model_pieces(second);
  std::string echo;
  long long lines = 0;
  bool identical = false;
  for (size_t i = 0;; ++i) {
    bool end_a = i >= a.size(), end_b = i >= b.size();
    if (end_a && end_b) {
      identical = true;
      break;
    }
    ++lines;
    if (!end_a) echo += a[i];
    if (!end_b) echo += b[i];
    if (end_a || end_b || a[i] != b[i]) break;
  }

  for (bool utf8 : {false, true}) {
    int fa = MemoryFile(first), fb = MemoryFile(second), out = MemoryFile({});
    auto ra = std::make_unique<tavorin::LineReader>(fa);
    auto rb = std::make_unique<tavorin::LineReader>(fb);
    auto sink = std::make_unique<tavorin::EchoBuffer>(out, utf8);
    tavorin::Comparison result = tavorin::compare_files(*ra, *rb, *sink);
    sink->Flush();
    std::string written = ReadAll(out);
    close(fa);
    close(fb);
    close(out);

    bool expected = identical ? result.outcome == tavorin::Comparison::kIdentical
                              : result.outcome == tavorin::Comparison::kDifferent;
    if (!expected || result.lines != lines || written != model_shown(echo, utf8)) abort();
    if (holds_control(written, utf8)) abort();
  }
  return 0;
}
