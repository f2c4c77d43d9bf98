// Fuzzes the accent hook with any text. Each destination is a heap block of
// exactly the size given, so a byte past it is caught. On a UTF-8 terminal
// the output must be valid UTF-8 and hold the input's first characters in
// order (well-formed UTF-8 kept, other bytes read as Latin-1) up to the
// first that does not fit; on a Latin-1 one, the input's first bytes. The
// caret notation (put_caret) must leave no control character and keep every
// other byte, in order.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/memory_file.h"
#include "toolkit/console/accent_internal.h"
#include "toolkit/console/caret_internal.h"
#include "toolkit/console/console.h"

namespace {

int output_fd = -1;

// Decodes `text` as UTF-8 by code point value, the plain way; false when it
// is not well formed.
bool decode_utf8(const std::string& text, std::vector<uint32_t>* points) {
  points->clear();
  for (size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    uint32_t point = length == 1 ? b : b & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      unsigned char c = static_cast<unsigned char>(text[i + k]);
      if ((c >> 6) != 2) return false;
      point = (point << 6) | (c & 0x3F);
    }
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    points->push_back(point);
    i += length;
  }
  return true;
}

// One character the input stands for on a UTF-8 terminal, and the bytes
// it takes in the input: a well-formed UTF-8 character, or else one byte
// read as Latin-1.
struct Unit {
  uint32_t point;
  size_t bytes;
  bool operator==(const Unit& other) const { return point == other.point; }
};

std::vector<Unit> units_of(const std::string& input) {
  std::vector<Unit> units;
  std::vector<uint32_t> one;
  for (size_t i = 0; i < input.size();) {
    bool found = false;
    for (size_t length = 1; length <= 4 && i + length <= input.size() && !found; ++length) {
      if (decode_utf8(input.substr(i, length), &one) && one.size() == 1) {
        units.push_back({one[0], length});
        i += length;
        found = true;
      }
    }
    if (!found) {
      units.push_back({static_cast<unsigned char>(input[i]), 1});
      ++i;
    }
  }
  return units;
}

std::vector<uint32_t> characters_of(const std::string& input) {
  std::vector<uint32_t> points;
  for (const Unit& unit : units_of(input)) points.push_back(unit.point);
  return points;
}

// Bytes a character takes in UTF-8.
size_t utf8_size(uint32_t point) {
  return point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
}

// `written` is valid UTF-8 and holds the first characters of `input`, as
// many as fit in `room` bytes, from its first `limit` bytes.
void check_utf8(const std::string& input, size_t limit, size_t room, const std::string& written) {
  std::vector<uint32_t> got;
  if (!decode_utf8(written, &got)) abort();
  if (written.size() > room) abort();
  // The characters the first `limit` input bytes hold.
  std::vector<uint32_t> taken;
  size_t bytes = 0;
  for (const Unit& unit : units_of(input)) {
    if (bytes + unit.bytes > limit) break;
    bytes += unit.bytes;
    taken.push_back(unit.point);
  }
  if (got.size() > taken.size()) abort();
  size_t used = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] != taken[i]) abort();
    used += utf8_size(got[i]);
  }
  // It stopped only where the next character would not fit.
  if (got.size() < taken.size() && used + utf8_size(taken[got.size()]) <= room) abort();
}

// Whether the byte at `at` begins a control character a terminal would act
// on, and how many bytes it takes: C0 but TAB, DEL, and C1 (a byte of
// 0x80-0x9F on Latin-1, C2 followed by one on UTF-8).
size_t control_at(const std::string& text, size_t at, bool utf8) {
  unsigned char b = static_cast<unsigned char>(text[at]);
  if ((b < 0x20 && b != '\t') || b == 0x7f) return 1;
  if (!utf8) return b >= 0x80 && b <= 0x9f ? 1 : 0;
  if (b != 0xc2 || at + 1 >= text.size()) return 0;
  unsigned char next = static_cast<unsigned char>(text[at + 1]);
  return next >= 0x80 && next <= 0x9f ? 2 : 0;
}

void check_caret(const std::string& input, bool utf8) {
  std::string shown = tavorin::testing::Captured(
      [&](FILE* out) { tavorin::put_caret(input.c_str(), out, utf8); });
  for (size_t i = 0; i < shown.size(); ++i) {
    if (control_at(shown, i, utf8) != 0) abort();
  }
  // The input less its controls is a subsequence of what was shown.
  size_t at = 0;
  for (size_t i = 0; i < input.size(); ++i) {
    size_t control = control_at(input, i, utf8);
    if (control != 0) {
      i += control - 1;
      continue;
    }
    at = shown.find(input[i], at);
    if (at == std::string::npos) abort();
    ++at;
  }
}

std::string take_output() {
  fflush(stdout);
  return tavorin::testing::TakeAll(output_fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("LC_CTYPE");
  unsetenv("LANG");
  setenv("LC_ALL", "C.UTF-8", 1);
  if (terminal_utf8() != 1) abort();
  output_fd = memfd_create("accent_output", 0);
  if (output_fd < 0 || dup2(output_fd, 1) < 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Two bytes choose the sizes; the rest, up to its first NUL, is the text.
  size_t capacity = 1 + data[0] * 4u;
  size_t limit = data[1] == 255 ? SIZE_MAX : data[1] * 4u;
  std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
  input = input.c_str();

  for (bool utf8 : {true, false}) {
    std::vector<char> destination(capacity);
    size_t n = tavorin::hook_copy(input.c_str(), limit, destination.data(), capacity, utf8);
    std::string written(destination.data());
    if (written.size() != n) abort();
    if (utf8) {
      check_utf8(input, limit, capacity - 1, written);
    } else if (written != input.substr(0, std::min({input.size(), limit, capacity - 1}))) {
      abort();
    }
  }

  check_caret(input, true);
  check_caret(input, false);

  // acc with a destination of twice the source, as its header asks.
  std::vector<char> doubled(2 * input.size() + 1);
  acc(input.c_str(), doubled.data());
  check_utf8(input, SIZE_MAX, doubled.size() - 1, doubled.data());
  if (characters_of(doubled.data()) != characters_of(input)) abort();

  // putsacc: at most 254 bytes of the text, never invalid UTF-8.
  putsacc(input.c_str());
  check_utf8(input, 254, sizeof chfunc - 1, take_output());

  // transacc never makes the text longer.
  if (input.size() < sizeof chfunc) {
    std::vector<char> text(input.c_str(), input.c_str() + input.size() + 1);
    transacc(text.data());
    check_utf8(input, SIZE_MAX, input.size(), text.data());
  }
  return 0;
}
