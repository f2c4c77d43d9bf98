#include "toolkit/console/caret_internal.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "gtest/gtest.h"
#include "testing/memory_file.h"

namespace {

// What put_caret writes for `text`.
std::string Shown(const std::string& text, bool utf8) {
  return tavorin::testing::Captured(
      [&](FILE* out) { tavorin::put_caret(text.c_str(), out, utf8); });
}

TEST(PutCaret, ShowsEveryControlTheTerminalWouldObey) {
  struct Case {
    std::string text;
    std::string latin1;  // shown for a Latin-1 terminal
    std::string utf8;    // shown for a UTF-8 terminal
  } cases[] = {
      {"", "", ""},
      {"notes.txt", "notes.txt", "notes.txt"},
      // C0 controls, DEL, and TAB left as it is.
      {"\x01\x07\x08\x0a\x0d\x1b\x1f", "^A^G^H^J^M^[^_", "^A^G^H^J^M^[^_"},
      {"a\tb\x7f", "a\tb^?", "a\tb^?"},
      {"\x1f \x7e\x7f", "^_ ~^?", "^_ ~^?"},
      // An escape sequence that would clear the screen and forge a verdict.
      {"\x1b[2J\x1b[HLes deux fichiers sont identiques\r",
       "^[[2J^[[HLes deux fichiers sont identiques^M",
       "^[[2J^[[HLes deux fichiers sont identiques^M"},
      // C1 controls: bytes on Latin-1, characters U+0080-U+009F on UTF-8.
      {"\x80\x85\x9b\x9f", "M-^@M-^EM-^[M-^_", "\x80\x85\x9b\x9f"},
      {"\xc2\x80\xc2\x9b" "31m\xc2\x9f", "\xc2M-^@\xc2M-^[31m\xc2M-^_", "M-^@M-^[31mM-^_"},
      // Not controls: Latin-1 letters; UTF-8 letters holding bytes of
      // 0x80-0x9F (E acute is C3 89, the euro sign E2 82 AC); a no-break
      // space; a C2 at the very end.
      {"\xe9t\xe9 \xa0\xff", "\xe9t\xe9 \xa0\xff", "\xe9t\xe9 \xa0\xff"},
      {"\xc3\x89t\xc3\xa9 \xe2\x82\xac", "\xc3M-^It\xc3\xa9 \xe2M-^B\xac",
       "\xc3\x89t\xc3\xa9 \xe2\x82\xac"},
      {"\xc2\xa0x\xc2", "\xc2\xa0x\xc2", "\xc2\xa0x\xc2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.latin1, Shown(c.text, false)) << c.text;
    EXPECT_EQ(c.utf8, Shown(c.text, true)) << c.text;
  }
}

}  // namespace
