#include "toolkit/console/charset_internal.h"

#include <stdlib.h>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "toolkit/console/console.h"

namespace {

using tavorin::locale_is_utf8;

TEST(LocaleIsUtf8, FirstVariableSetAndNotEmptyDecides) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},
      {"C.UTF-8", nullptr, nullptr, true},
      {nullptr, nullptr, "fr_FR.UTF-8", true},
      {nullptr, "en_US.utf8", "C", true},
      {"C", nullptr, "fr_FR.UTF-8", false},
      {"", "", "fr_FR.UTF-8", true},
      {"", "C", "fr_FR.UTF-8", false},
      {nullptr, nullptr, "fr_FR.ISO-8859-1", false},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, "", false},
      // Any case, with or without the hyphen, a modifier after it, and
      // locales this machine may not have installed.
      {"xx_YY.Utf-8", nullptr, nullptr, true},
      {"xx_YY.UTF8", nullptr, nullptr, true},
      {"de_DE.UTF-8@euro", nullptr, nullptr, true},
      // Names that only look like it.
      {"UTF-8", nullptr, nullptr, false},
      {"fr_FR.UTF-16", nullptr, nullptr, false},
      {"fr_FR.UTF-8x", nullptr, nullptr, false},
      {"fr_FR.utf", nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.utf8, locale_is_utf8(c.lc_all, c.lc_ctype, c.lang))
        << (c.lc_all ? c.lc_all : "(unset)") << " / " << (c.lc_ctype ? c.lc_ctype : "(unset)")
        << " / " << (c.lang ? c.lang : "(unset)");
  }
}

// The process's answer is read from its own environment once, at the first
// call: a later change of the environment does not move it.
TEST(TerminalUtf8, ReadsTheEnvironmentOnce) {
  auto result = tavorin::testing::RunChild([] {
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "fr_FR.UTF-8", 1);
    int first = terminal_utf8();
    setenv("LC_ALL", "C", 1);
    return first * 10 + terminal_utf8();
  });
  EXPECT_EQ(11, result.status);
}

}  // namespace
