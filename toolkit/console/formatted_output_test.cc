#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/failing_alloc.h"
#include "testing/locale.h"
#include "toolkit/console/console.h"

namespace {

using tavorin::testing::RunChild;
using tavorin::testing::Utf8;

// The child's charset, decided before any output.
void UseCharset(bool utf8) {
  if (utf8) {
    tavorin::testing::UseUtf8Locale();
  } else {
    setenv("LC_ALL", "C", 1);
    if (terminal_utf8() != 0) _exit(99);
  }
}

// Each call's text, as printf would make it, in Latin-1 or UTF-8 (already
// UTF-8: the same on both terminals); written whole, however long, with
// percent signs, numbers and a NUL from "%c"; the result is the number of
// bytes written.
TEST(Printfacc, WritesTheFormattedTextThroughTheHookInBothCharsets) {
  const std::string long_text = std::string(5000, 'x') + "\xe9";
  const std::string utf8_text = std::string(4100, 'y') + "d\xc3\xa9j\xc3\xa0";
  struct Case {
    const char* what;
    std::function<int()> call;
    std::string latin1;  // the text as formatted
    bool already_utf8;
  } cases[] = {
      {"numbers and percent signs",
       [] { return printfacc("%d %5.2f %x %% %s \xe0", -42, 3.14159, 255U, "\xe9t\xe9"); },
       "-42  3.14 ff % \xe9t\xe9 \xe0", false},
      {"5,001 bytes", [&] { return printfacc("[%s]", long_text.c_str()); }, "[" + long_text + "]",
       false},
      {"4,106 bytes of UTF-8", [&] { return printfacc("%s", utf8_text.c_str()); }, utf8_text, true},
      {"a NUL from %c", [] { return printfacc("a%cb\xe9%c", 0, 0); },
       std::string("a\0b\xe9\0", 5), false},
      {"nothing", [] { return printfacc("%s", ""); }, "", false},
  };
  for (bool utf8 : {false, true}) {
    for (const Case& c : cases) {
      std::string expected = utf8 && !c.already_utf8 ? Utf8(c.latin1) : c.latin1;
      auto result = RunChild([&] {
        UseCharset(utf8);
        strcpy(chfunc, "kept");
        int written = c.call();
        fflush(stdout);
        if (strcmp(chfunc, "kept") != 0) return 2;
        return written == static_cast<int>(expected.size()) ? 0 : 1;
      });
      EXPECT_EQ(0, result.status) << c.what << (utf8 ? " in UTF-8" : " in Latin-1");
      EXPECT_EQ(expected, result.out) << c.what << (utf8 ? " in UTF-8" : " in Latin-1");
    }
  }
}

// Failures are results, never a message or the end of the program.
TEST(Printfacc, ReportsWhatCannotBeWritten) {
  auto result = RunChild([] {
    if (freopen("/dev/full", "w", stdout) == nullptr) return 10;
    setvbuf(stdout, nullptr, _IONBF, 0);
    errno = 0;
    if (printfacc("%s", std::string(5000, 'x').c_str()) != -1 || errno != ENOSPC) return 1;
    int (*unchecked)(const char*, ...) = printfacc;  // no format check at the call
    errno = 0;
    if (unchecked(nullptr) != -1 || errno != EINVAL) return 2;
    return 0;
  });
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.err);
}

// No memory for the long text, or for its converted form: nothing written,
// -1 and ENOMEM, and the program goes on.
TEST(Printfacc, ReportsRunningOutOfMemoryAndWritesNothing) {
  for (int skip : {0, 1}) {
    auto result = RunChild([skip] {
      std::string long_text(5000, 'x');
      tavorin::testing::FailAllocationAfter(skip);
      errno = 0;
      int written = printfacc("%s\xe9", long_text.c_str());
      int error = errno;
      tavorin::testing::FailAllocationAfter(-1);
      return written == -1 && error == ENOMEM ? 0 : 1;
    });
    EXPECT_EQ(0, result.status) << skip;
    EXPECT_EQ("", result.out + result.err) << skip;
  }
}

}  // namespace
