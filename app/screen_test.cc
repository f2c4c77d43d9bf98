// What a person sees in a real terminal (tmux, 40 and 80 columns wide): each
// file's line whole, and the caret under the differing character whatever
// the widths of the characters before it and wherever the line wraps.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/deadline.h"
#include "testing/temp_dir.h"
#include "testing/tmux_screen.h"

namespace {

using tavorin::testing::TempDir;
using tavorin::testing::TmuxScreen;

std::vector<std::string> rows_of(const std::string& text) {
  std::vector<std::string> rows;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    rows.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return rows;
}

// Runs tavorin on two files in tmux, `width` columns wide, until it pauses
// on its verdict; returns the screen rows between the names and the
// verdict: the echo and the marker.
std::vector<std::string> shown(const std::string& first, const std::string& second, int width) {
  TempDir dir;
  std::string a = dir.Write("a.txt", first);
  std::string b = dir.Write("b.txt", second);
  auto screen = TmuxScreen::Start({TAVORIN_PROGRAM, a, b}, width, 40);
  if (screen == nullptr) return {"tmux did not start"};
  auto deadline = tavorin::testing::DeadlineIn(10000);
  std::vector<std::string> rows;
  size_t verdict = std::string::npos;
  while (verdict == std::string::npos && tavorin::testing::RemainingMs(deadline) > 0) {
    rows = rows_of(screen->Now().rows);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].rfind("Les lignes ", 0) == 0) verdict = i;
    }
    if (verdict != std::string::npos && rows.back().find("...") == std::string::npos) {
      verdict = std::string::npos;
    }
  }
  if (verdict == std::string::npos) return rows;
  // The banner ends with its bottom border, which begins with "<\".
  size_t start = 0;
  for (size_t i = 0; i < verdict; ++i) {
    if (rows[i].rfind("<\\", 0) == 0 || rows[i].rfind("------", 0) == 0) start = i + 1;
  }
  return std::vector<std::string>(rows.begin() + static_cast<long>(start),
                                  rows.begin() + static_cast<long>(verdict));
}

TEST(Screen, ShowsLinesWholeAndTheCaretUnderTheCharacter) {
  const std::string cjk = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";
  const std::string smile = "\xf0\x9f\x98\x80";
  const std::string acute = "e\xcc\x81";
  const std::string sun = "\xe6\x97\xa5";
  const std::string a50(50, 'a'), w39(39, 'w'), w79(79, 'w');
  struct Case {
    const char* why;
    int width;
    std::string first;
    std::string second;
    std::vector<std::string> rows;
  } cases[] = {
      {"CJK", 40, cjk + "X\n", cjk + "Y\n", {cjk + "X", cjk + "Y", "      ^ colonne 4"}},
      {"CJK", 80, cjk + "X\n", cjk + "Y\n", {cjk + "X", cjk + "Y", "      ^ colonne 4"}},
      {"emoji, combining mark, tab", 40, smile + acute + "\tX\n", smile + acute + "\tY\n",
       {smile + acute + "     X", smile + acute + "     Y", "        ^ colonne 4"}},
      {"a long line wraps", 40, a50 + "X\n", a50 + "Y\n",
       {std::string(40, 'a'), std::string(10, 'a') + "X", std::string(40, 'a'),
        std::string(10, 'a') + "Y", "          ^ colonne 51"}},
      {"the right margin", 40, w39 + "X\n", w39 + "Y\n",
       {w39 + "X", w39 + "Y", std::string(28, ' ') + "colonne 40 ^"}},
      {"the right margin", 80, w79 + "X\n", w79 + "Y\n",
       {w79 + "X", w79 + "Y", std::string(68, ' ') + "colonne 80 ^"}},
      {"a wide character wraps whole", 40, w39 + sun + "X\n", w39 + sun + "Y\n",
       {w39, sun + "X", w39, sun + "Y", "  ^ colonne 41"}},
      {"Windows-1252", 80, "l\x92" "exemple \x9c" "uvre X\n", "l\x92" "exemple \x9c" "uvre Y\n",
       {"l\xe2\x80\x99" "exemple \xc5\x93uvre X", "l\xe2\x80\x99" "exemple \xc5\x93uvre Y",
        "                ^ colonne 17"}},
      {"on a row above the last", 40, "X" + a50 + "\n", "Y" + a50 + "\n",
       {"X" + std::string(39, 'a'), std::string(11, 'a'), "Y" + std::string(39, 'a'),
        std::string(11, 'a'), "colonne 1"}},
  };
  for (const Case& c : cases) {
    std::string why = std::string(c.why) + " at " + std::to_string(c.width);
    EXPECT_EQ(c.rows, shown(c.first, c.second, c.width)) << why;
  }
}

}  // namespace
