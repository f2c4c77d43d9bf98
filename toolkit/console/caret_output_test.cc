#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/locale.h"
#include "toolkit/console/console.h"

namespace {

using tavorin::testing::RunChild;

// How a terminal in each charset is to be shown one byte, or the character
// U+0080 to U+009F (C2 and the byte) in UTF-8, written apart from the code.
std::string Shown(unsigned char byte, bool utf8, bool after_c2) {
  auto caret = [](unsigned char c0) { return std::string("^") + static_cast<char>(c0 ^ 0x40); };
  if (byte == '\t') return "\t";
  if (byte < 0x20 || byte == 0x7f) return caret(byte);
  if (byte >= 0x80 && byte <= 0x9f && (utf8 ? after_c2 : true)) {
    return "M-" + caret(static_cast<unsigned char>(byte - 0x80));
  }
  return std::string(1, static_cast<char>(byte));
}

// Every byte from 1 to 255 between two signs, and in UTF-8 every C1
// character too (in Latin-1, C2 is a letter before a C1 control), written to
// a stream that is no terminal: the caret form goes wherever the program
// sends it. The line ends between the texts are the test's own.
TEST(FputsCaret, ShowsEveryControlByTheTerminalsCharset) {
  for (bool utf8 : {false, true}) {
    std::string expected;
    for (int byte = 1; byte < 256; ++byte) {
      auto b = static_cast<unsigned char>(byte);
      expected += "<" + Shown(b, utf8, false) + ">\n";
      if (utf8 && b >= 0x80 && b <= 0x9f) expected += "[" + Shown(b, utf8, true) + "]\n";
      if (!utf8 && b == 0xc2) expected += "[\xc2" "M-^@]\n";
    }
    auto result = RunChild([&] {
      if (utf8) {
        tavorin::testing::UseUtf8Locale();
      } else {
        setenv("LC_ALL", "C", 1);
        if (terminal_utf8() != 0) _exit(99);
      }
      for (int byte = 1; byte < 256; ++byte) {
        std::string one = "<" + std::string(1, static_cast<char>(byte)) + ">";
        if (fputs_caret(one.c_str(), stdout) < 0) return 1;
        putchar('\n');
        if ((utf8 && byte >= 0x80 && byte <= 0x9f) || (!utf8 && byte == 0xc2)) {
          std::string pair = "[\xc2" + std::string(1, static_cast<char>(utf8 ? byte : 0x80)) + "]";
          if (fputs_caret(pair.c_str(), stdout) < 0) return 2;
          putchar('\n');
        }
      }
      return 0;
    });
    EXPECT_EQ(0, result.status) << utf8;
    EXPECT_EQ(expected, result.out) << (utf8 ? "UTF-8" : "Latin-1");
  }
}

// As fputs: EOF when the text cannot be written, EINVAL for no text or
// stream; nothing else is written.
TEST(FputsCaret, ReportsWhatCannotBeWritten) {
  auto result = RunChild([] {
    FILE* full = fopen("/dev/full", "w");
    if (full == nullptr) return 10;
    setvbuf(full, nullptr, _IONBF, 0);
    if (fputs_caret("a\x1b[2Jb", full) != EOF || errno != ENOSPC) return 1;
    fclose(full);
    errno = 0;
    if (fputs_caret(nullptr, stdout) != EOF || errno != EINVAL) return 2;
    errno = 0;
    if (fputs_caret("x", nullptr) != EOF || errno != EINVAL) return 3;
    if (fputs_caret("", stdout) < 0) return 4;
    return 0;
  });
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.out + result.err);
}

}  // namespace
