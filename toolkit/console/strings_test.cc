/*
 * Table-driven tests for the console's string helpers: cutting at the last line end, turning an
 * integer into text, cutting up to a pattern and finding a pattern's positions. Each case copies
 * its text into a writable buffer, and buffers are pre-filled with markers so that a write past
 * the stated limit shows.
 */
#include <string.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "toolkit/console/console.h"

namespace {

// Only the last newline and what follows it go: "one\ntwo\n" keeps its inner newline, and a text
// without one stays whole.
TEST(EffaceN, CutsAtTheLastLineEnd) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"abc\n", "abc"},   {"one\ntwo", "one"}, {"one\ntwo\n", "one\ntwo"},
      {"\n", ""},         {"abc", "abc"},      {"", ""},
  };
  for (const Case& c : cases) {
    char text[255];
    strcpy(text, c.text);
    Efface_n(text);
    EXPECT_STREQ(c.expected, text) << "text: " << c.text;
  }
}

TEST(Inttochar, WritesAtMostTenCharacters) {
  struct Case {
    int value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {-5, "-5"},
      {2147483647, "2147483647"},
      {-999999999, "-999999999"},
      {-1000000000, "-100000000"},
      {-2147483647 - 1, "-214748364"},
  };
  for (const Case& c : cases) {
    char buffer[12];
    // buffer[11] must stay 'x', so at most ten characters and the NUL are written; -1000000000
    // loses its last digit and becomes "-100000000".
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(buffer, inttochar(c.value, buffer));
    EXPECT_STREQ(c.expected, buffer);
    EXPECT_EQ('x', buffer[11]) << "wrote past 11 bytes for " << c.value;
  }
}

// The text becomes what follows the first occurrence; no occurrence or an empty pattern leaves it
// unchanged.
TEST(EffaceChar, KeepsWhatFollowsTheFirstOccurrence) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"a:b:c", ":", "b:c"}, {"abc:", ":", ""},        {"abc", ":", "abc"},
      {"abcXYdef", "XY", "def"}, {"abc", "", "abc"}, {"", ":", ""},
      {"\\a\\b", "\\", "a\\b"},
  };
  for (const Case& c : cases) {
    char text[255];
    strcpy(text, c.text);
    Efface_char(text, c.pattern);
    EXPECT_STREQ(c.expected, text) << c.text << " / " << c.pattern;
  }
}

TEST(IndexCh, FindsEveryOccurrenceOverlappingOnesIncluded) {
  struct Case {
    const char* text;
    const char* pattern;
    std::vector<int> expected;
  } cases[] = {
      {"/usr/local/bin", "/", {0, 4, 10}},
      {"aaaa", "aa", {0, 1, 2}},
      {"abab", "ab", {0, 2}},
      {"abc", "x", {}},
      {"abc", "", {}},
  };
  for (const Case& c : cases) {
    int table[INDEX_CH_MAX + 1];
    // Every slot starts at -7 so that a store at index count would show.
    for (int& slot : table) slot = -7;
    int count = index_ch(c.text, c.pattern, table);
    ASSERT_EQ(static_cast<int>(c.expected.size()), count) << c.text << " / " << c.pattern;
    for (int i = 0; i < count; ++i) EXPECT_EQ(c.expected[static_cast<size_t>(i)], table[i]);
    EXPECT_EQ(-7, table[count]) << "the table past the count is untouched";
  }
}

TEST(IndexCh, NeverStoresMoreThanTheTableHolds) {
  std::string text(200, ':');
  int table[INDEX_CH_MAX + 1];
  table[INDEX_CH_MAX] = -7;
  // 200 colons would give 200 positions; the count stops at INDEX_CH_MAX, and table[49] == 49
  // shows each stored slot holds its own position.
  EXPECT_EQ(INDEX_CH_MAX, index_ch(text.c_str(), ":", table));
  EXPECT_EQ(49, table[49]);
  EXPECT_EQ(-7, table[INDEX_CH_MAX]);
}

TEST(IndexCh, SearchesATextLongerThanALineBufferWhole) {
  // The slash sits at 300, past what a 255-byte line buffer holds.
  std::string text = std::string(300, 'a') + "/b";
  int table[INDEX_CH_MAX];
  ASSERT_EQ(1, index_ch(text.c_str(), "/", table));
  EXPECT_EQ(300, table[0]);
}

TEST(IndexChFirst, GivesTheFirstPositionOrMinusOne) {
  struct Case {
    const char* text;
    const char* pattern;
    int expected;
  } cases[] = {
      {"txt:doc", ":", 3},
      {"a.b.c", ".", 1},    // the first of several, not the last
      {"aaaa", "aa", 0},    // overlapping occurrences: the first
      {"xaxaa", "aa", 3},   // a partial match before the real one
      {"txt", ":", -1},
      {"txt", "", -1},      // an empty pattern is never found
      {"ab", "abc", -1},    // a pattern longer than the text
      {"", "a", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, index_ch_first(c.text, c.pattern)) << c.text << " / " << c.pattern;
  }
}

}  // namespace
