// The echo buffer: what it shows for each byte and pair, for pieces of any
// length and across the ends of its blocks.
#include "app/echo_buffer.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/child_process.h"

namespace {

using tavorin::EchoBuffer;
using tavorin::testing::MemoryFile;
using tavorin::testing::ReadAll;

// What the terminal receives when `pieces` are echoed in turn, then flushed.
std::string echo(const std::vector<std::string>& pieces, bool utf8) {
  int out = MemoryFile({});
  auto buffer = std::make_unique<EchoBuffer>(out, utf8);
  for (const std::string& piece : pieces) buffer->Put(piece.data(), piece.size());
  buffer->Flush();
  std::string written = ReadAll(out);
  close(out);
  return written;
}

// The same bytes one at a time: every piece boundary a file can make.
std::vector<std::string> bytes_of(const std::vector<std::string>& pieces) {
  std::vector<std::string> bytes;
  for (const std::string& piece : pieces) {
    for (char c : piece) bytes.emplace_back(1, c);
  }
  return bytes;
}

TEST(EchoBuffer, ShowsControlCharactersAndKeepsText) {
  std::string c0;
  for (int c = 0; c < 0x20; ++c) c0 += static_cast<char>(c);
  const std::string c0_shown =
      "^@^A^B^C^D^E^F^G^H\t\n^K^L^M^N^O^P^Q^R^S^T^U^V^W^X^Y^Z^[^\\^]^^^_";
  struct Case {
    const char* why;
    std::vector<std::string> pieces;
    std::string latin1;  // What a Latin-1 terminal receives.
    std::string utf8;    // What a UTF-8 terminal receives.
  } cases[] = {
      {"plain text, TAB and LF", {"a\tb\n", "c\n"}, "a\tb\nc\n", "a\tb\nc\n"},
      {"every C0 control", {c0}, c0_shown, c0_shown},
      {"NUL", {std::string("a\0b\n", 4)}, "a^@b\n", "a^@b\n"},
      {"DEL", {"a\x7f\n"}, "a^?\n", "a^?\n"},
      {"an escape sequence", {"\x1b[8mcach\xe9\n"}, "^[[8mcach\xe9\n", "^[[8mcach\xe9\n"},
      {"CRLF kept", {"ligne\r\n"}, "ligne\r\n", "ligne\r\n"},
      {"a CR inside a line", {"abc\rXY\n"}, "abc^MXY\n", "abc^MXY\n"},
      {"CR CR LF", {"a\r\r\n"}, "a^M\r\n", "a^M\r\n"},
      {"a CR ending the echo", {"a\n", "b\r"}, "a\nb^M", "a\nb^M"},
      {"CR at a piece end, LF next", {"abc\r", "\ndef\n"}, "abc\r\ndef\n", "abc\r\ndef\n"},
      {"CR at a piece end, text next", {"abc\r", "x\n"}, "abc^Mx\n", "abc^Mx\n"},
      {"C1 bytes", {"\x80\x85\x9b\x9f\n"}, "M-^@M-^EM-^[M-^_\n", "\x80\x85\x9b\x9f\n"},
      {"C1 in UTF-8", {"texte \xc2\x85 puis \xc2\x9b\n"}, "texte \xc2M-^E puis \xc2M-^[\n",
       "texte M-^E puis M-^[\n"},
      {"C2 at a piece end, 9B next", {"ab\xc2", "\x9b" "1B\n"}, "ab\xc2M-^[1B\n", "abM-^[1B\n"},
      {"C2 at a piece end, text next", {"ab\xc2", "\xa9\n"}, "ab\xc2\xa9\n", "ab\xc2\xa9\n"},
      {"C2 ending the echo", {"x\xc2"}, "x\xc2", "x\xc2"},
      {"C2 C2 85", {"\xc2\xc2\x85"}, "\xc2\xc2M-^E", "\xc2M-^E"},
      {"C2 before CRLF", {"\xc2\r\n"}, "\xc2\r\n", "\xc2\r\n"},
      {"CR before C2 85", {"\r\xc2\x85"}, "^M\xc2M-^E", "^MM-^E"},
      {"Latin-1 accents", {"\xe9t\xe9 \xe0 \xa0\xff\n"}, "\xe9t\xe9 \xe0 \xa0\xff\n",
       "\xe9t\xe9 \xe0 \xa0\xff\n"},
      {"UTF-8 accents: \xc3\x89, \xe2\x82\xac, \xc2\xa9",
       {"\xc3\x89t\xc3\xa9 \xe2\x82\xac \xc2\xa9\n"},
       "\xc3M-^It\xc3\xa9 \xe2M-^B\xac \xc2\xa9\n",
       "\xc3\x89t\xc3\xa9 \xe2\x82\xac \xc2\xa9\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.latin1, echo(c.pieces, false)) << c.why << " (Latin-1)";
    EXPECT_EQ(c.utf8, echo(c.pieces, true)) << c.why << " (UTF-8)";
    EXPECT_EQ(c.latin1, echo(bytes_of(c.pieces), false)) << c.why << " (Latin-1, byte by byte)";
    EXPECT_EQ(c.utf8, echo(bytes_of(c.pieces), true)) << c.why << " (UTF-8, byte by byte)";
  }
}

// A piece of any length, and one that grows fourfold when shown, fills the
// 256 KiB buffer many times over and loses or adds nothing.
TEST(EchoBuffer, TakesPiecesOfAnyLength) {
  std::string text;
  for (int i = 0; text.size() < (3u << 20); ++i) text += "ligne " + std::to_string(i) + "\n";
  EXPECT_EQ(text, echo({text}, true));
  EXPECT_EQ("x" + text + text, echo({"x", text, text}, false));

  std::string c1(700000, '\x9b');
  std::string shown;
  for (size_t i = 0; i < c1.size(); ++i) shown += "M-^[";
  EXPECT_EQ("y" + shown + "\n", echo({"y" + c1, "\n"}, false));
  // Short pieces, as lines come, with a control now and then.
  std::vector<std::string> lines;
  std::string lines_shown;
  for (int i = 0; i < 120000; ++i) {
    bool control = i % 9000 == 8999;
    lines.push_back(control ? "\x1b[8m\n" : "ligne " + std::to_string(i) + "\n");
    lines_shown += control ? "^[[8m\n" : lines.back();
  }
  EXPECT_EQ(lines_shown, echo(lines, true));
  EXPECT_EQ(lines_shown, echo(lines, false));

  std::string cr(300000, '\r');
  std::string cr_shown;
  for (size_t i = 1; i < cr.size(); ++i) cr_shown += "^M";
  EXPECT_EQ(cr_shown + "\r\n", echo({cr, "\n"}, true));
}

// The echo is judged a block of 256 KiB at a time: a CR or a C2 that falls
// on the last byte of a block still meets the byte after it.
TEST(EchoBuffer, JudgesPairsAcrossItsBlocks) {
  struct Case {
    const char* pair;
    bool utf8;
    const char* shown;
  } cases[] = {
      {"\r\n", true, "\r\n"},
      {"\rx", false, "^Mx"},
      {"\xc2\x9b", true, "M-^["},
      {"\xc2\xa9", true, "\xc2\xa9"},
  };
  for (const Case& c : cases) {
    for (size_t before = (256u << 10) - 2; before <= (256u << 10) + 1; ++before) {
      std::string text(before, 'a');
      std::string shown = text + c.shown + "\n";
      EXPECT_EQ(shown, echo({text + c.pair[0], std::string(c.pair + 1) + "\n"}, c.utf8))
          << before << " " << c.shown;
      EXPECT_EQ(shown, echo({text + c.pair + "\n"}, c.utf8)) << before << " " << c.shown;
    }
  }
}

}  // namespace
