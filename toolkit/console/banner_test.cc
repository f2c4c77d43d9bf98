/*
 * Draws the banner through Titre inside a pseudo-terminal and checks the captured output. The
 * checks cover the five-line frame, where the text is placed for several lengths, texts that are
 * long or hold percent signs and Latin-1, and centring by characters under a UTF-8 locale.
 * middle_line builds the expected text row from explicit left and right padding.
 */
#include <string>

#include "gtest/gtest.h"
#include "testing/locale.h"
#include "testing/pty_session.h"
#include "toolkit/console/console.h"

namespace {

using tavorin::testing::PtySession;

// Draws the banner on a real terminal: with standard output a terminal and
// no keyword, there is no relaunch.
std::string banner_of(const std::string& text, bool utf8 = false) {
  // The locale is set inside the session, before Titre runs, so only that child sees the UTF-8
  // terminal.
  auto session = PtySession::Run([&] {
    if (utf8) tavorin::testing::UseUtf8Locale();
    char program[] = "/nowhere/prog";
    char* argv[] = {program, nullptr};
    Titre(1, argv, "Titre", text.c_str(), "02");
    return 0;
  });
  EXPECT_EQ(0, session->Wait());
  return session->output();
}

std::string middle_line(const std::string& text, int left, int right) {
  return "|" + std::string(static_cast<size_t>(left), ' ') + text +
         std::string(static_cast<size_t>(right), ' ') + " |\n";
}

// 57 characters: left is (79 - 57) / 2 = 11, right is 77 - 57 - 11 = 9.
TEST(Titre, DrawsFiveLinesAroundTheText) {
  const std::string text = "Programme de comparaison de fichier ASCII ligne par ligne";
  std::string expected = "</" + std::string(76, '-') + "\\>\n" +
                         "/ " + std::string(76, ' ') + " \\\n" + middle_line(text, 11, 9) +
                         "\\ " + std::string(76, ' ') + " /\n" +
                         "<\\" + std::string(76, '-') + "/>\n";
  EXPECT_EQ(expected, banner_of(text));
}

// Length 76 gives left (79 - 76) / 2 = 1 and right 77 - 76 - 1 = 0. Length 78 makes 77 - 78 - 0
// negative, so right is clamped to 0.
TEST(Titre, PlacesTheTextOneColumnRightOfCentre) {
  struct Case {
    size_t length;
    int left;
    int right;
  } cases[] = {
      {0, 39, 38}, {1, 39, 37}, {56, 11, 10}, {57, 11, 9},
      {76, 1, 0},  {77, 1, 0},  {78, 0, 0},   {79, 0, 0},
  };
  for (const Case& c : cases) {
    std::string text(c.length, 'T');
    std::string banner = banner_of(text);
    size_t start = banner.find('|');
    ASSERT_NE(std::string::npos, start);
    // The compared substring runs from the first "|" through its newline, which is the text row
    // only.
    EXPECT_EQ(middle_line(text, c.left, c.right), banner.substr(start, banner.find('\n', start) - start + 1))
        << "length " << c.length;
  }
}

TEST(Titre, WritesPercentSignsAndLatin1Unchanged) {
  std::string text = "100% r\xe9ussi %s";
  EXPECT_NE(std::string::npos, banner_of(text).find(text));
}

TEST(Titre, WritesALongerTextWholeWithoutPadding) {
  std::string text(100, 'L');
  EXPECT_NE(std::string::npos, banner_of(text).find("\n|" + text + " |\n"));
}

// On a UTF-8 terminal the accented text is written in UTF-8 and centred by
// its characters: every line is still 80 columns wide.
TEST(Titre, CountsCharactersOnAUtf8Terminal) {
  // 27 characters give left (79 - 27) / 2 = 26 and right 77 - 27 - 26 = 24, so the row is 1 + 26 +
  // 27 + 24 + 2 = 80 columns.
  const std::string latin1 = "Fichiers compar\xe9s \xe0 l'\xe9" "cran";  // 27 characters
  const std::string utf8 = "Fichiers compar\xc3\xa9s \xc3\xa0 l'\xc3\xa9" "cran";
  std::string banner = banner_of(latin1, true);
  EXPECT_NE(std::string::npos, banner.find(middle_line(utf8, 26, 24))) << banner;
  size_t start = 0;
  int lines = 0;
  for (size_t end; (end = banner.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = banner.substr(start, end - start);
    size_t columns = 0;
    // Each byte that is not a UTF-8 continuation byte (10xxxxxx) counts as one column.
    for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_EQ(80u, columns) << line;
    ++lines;
  }
  EXPECT_EQ(5, lines);
}

}  // namespace
