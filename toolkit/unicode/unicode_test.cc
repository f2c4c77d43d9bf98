/*
 * These tests check the UTF-8 and text helpers of unicode.h against fixed tables. They cover
 * decoding one character, judging whether one or two leading bytes can start a character,
 * classifying word characters, validating a whole text, counting terminal columns, finding where a
 * user-perceived character ends, and mapping code page 1252 bytes. Each table pairs its input with
 * the expected result. Each check streams the input so a failing row names itself.
 */
#include "toolkit/unicode/unicode.h"

#include <ios>
#include <string>

#include "gtest/gtest.h"

namespace {

TEST(Utf8Car, DecodesWellFormedCharactersOnly) {
  struct Case {
    std::string bytes;
    size_t length;  // 0: no character starts there
    int32_t point;
  } cases[] = {
      {"a", 1, 'a'},
      {std::string("\0", 1), 1, 0},
      {"\xc3\xa9", 2, 0xe9},
      {"\xe2\x82\xac", 3, 0x20ac},
      {"\xf0\x9f\x98\x80", 4, 0x1f600},
      {"\xf4\x8f\xbf\xbf", 4, 0x10ffff},
      {"\xc3\xa9z", 2, 0xe9},
      {"", 0, 0},
      {"\xa9", 0, 0},               // a continuation byte
      {"\xc3", 0, 0},               // cut short
      {"\xe2\x82", 0, 0},           // cut short
      {"\xc3" "a", 0, 0},           // not continued
      {"\xc0\x80", 0, 0},           // overlong
      {"\xe0\x80\x80", 0, 0},       // overlong
      {"\xed\xa0\x80", 0, 0},       // a surrogate
      {"\xf4\x90\x80\x80", 0, 0},   // past U+10FFFF
      {"\xff", 0, 0},
  };
  for (const Case& c : cases) {
    // The sentinel -7 shows that a byte run that starts no character leaves the output untouched;
    // only a decoded character overwrites it.
    int32_t point = -7;
    EXPECT_EQ(c.length, utf8_car(c.bytes.data(), c.bytes.size(), &point)) << c.bytes;
    EXPECT_EQ(c.length == 0 ? -7 : c.point, point) << c.bytes;
    // A null output pointer is accepted, and the returned length does not depend on it.
    EXPECT_EQ(c.length, utf8_car(c.bytes.data(), c.bytes.size(), nullptr)) << c.bytes;
  }
  // The length given bounds the read: a character cut by it is none.
  EXPECT_EQ(0u, utf8_car("\xc3\xa9", 1, nullptr));
}

// Every lead byte, and every pair of a lead and the byte after it: they
// begin a character exactly when some completion of them is one utf8_car
// takes whole (later bytes may be any continuation byte, so 80 or BF
// completes them, whichever fits).
TEST(Utf8Debut, AgreesWithUtf8CarOnEveryPrefix) {
  // Each of the 256 lead bytes is paired with each of the 256 second bytes, so every two-byte
  // prefix is checked.
  for (int lead = 0; lead < 256; ++lead) {
    bool any_second = false;
    for (int second = 0; second < 256; ++second) {
      size_t length = 0;
      for (int fill : {0x80, 0xBF}) {
        // The loop stops at the first length that utf8_car takes whole. For the prefix E2 82 with
        // fill 80, lengths 2 fails and 3 succeeds, so the expected value is 3, matching the full
        // euro test below.
        for (size_t n = 2; n <= 4 && length == 0; ++n) {
          const char bytes[4] = {static_cast<char>(lead), static_cast<char>(second),
                                 static_cast<char>(fill), static_cast<char>(fill)};
          if (utf8_car(bytes, n, nullptr) == n) length = n;
        }
      }
      // An ASCII lead is one character whatever follows, so utf8_car returns 1, never n≥2, and the
      // loop above leaves 0. Hence it is set here.
      if (lead < 0x80) length = 1;
      // A lone lead byte can begin a character exactly when at least one second byte makes a valid
      // pair with it.
      any_second = any_second || length != 0;
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(second)};
      // utf8_debut reports the full length of the character the prefix would begin, not the two
      // bytes it was given.
      EXPECT_EQ(length, utf8_debut(pair, 2)) << std::hex << lead << " " << second;
    }
    const char alone[1] = {static_cast<char>(lead)};
    EXPECT_EQ(any_second, utf8_debut(alone, 1) != 0) << std::hex << lead;
  }
  EXPECT_EQ(0u, utf8_debut("", 0));
  EXPECT_EQ(3u, utf8_debut("\xe2\x82\xac", 3));
  // With three bytes given, the third must be a continuation byte too; 'a' is not, so the whole
  // run is rejected.
  EXPECT_EQ(0u, utf8_debut("\xe2\x82" "a", 3));
  EXPECT_EQ(2u, utf8_debut("\xc3\xa9" "a", 3));  // bytes past the character are not looked at
}

TEST(LettreOuChiffre, TellsWhatWordsAreMadeOf) {
  struct Case {
    int32_t point;
    int word;
  } cases[] = {
      {'a', 1},    {'Z', 1},    {'7', 1},    {0xe9, 1},   {0x1c5, 1},  {0x2b0, 1},  {0x4e00, 1},
      {0x661, 1},  {' ', 0},    {'_', 0},    {'-', 0},    {0x301, 0},  {0xb2, 0},   {0x1f600, 0},
  };
  // By the table, letters of any script and digits count as word characters, while underscore,
  // hyphen, combining marks, superscripts and emoji do not.
  for (const Case& c : cases) EXPECT_EQ(c.word, lettre_ou_chiffre(c.point)) << std::hex << c.point;
}

TEST(Utf8Valide, JudgesTheWholeText) {
  EXPECT_EQ(1, utf8_valide("", 0));
  // The length is in bytes: two two-byte letters and four ASCII letters make 8.
  EXPECT_EQ(1, utf8_valide("r\xc3\xa9sum\xc3\xa9", 8));
  // The given length, not a zero byte, ends the text, so an embedded zero is checked like any
  // ASCII byte.
  EXPECT_EQ(1, utf8_valide("a\0b", 3));
  EXPECT_EQ(0, utf8_valide("r\xe9sum\xe9", 6));
  // A character cut off by the end of the text makes the whole text invalid.
  EXPECT_EQ(0, utf8_valide("\xc3\xa9\xc3", 3));
  EXPECT_EQ(0, utf8_valide("ok \xed\xa0\x80", 6));
}

TEST(Largeur, CountsTheColumnsATerminalGives) {
  struct Case {
    const char* why;
    std::string text;
    size_t columns;
  } cases[] = {
      {"ASCII", "abc", 3},
      {"a Latin letter", "\xc3\xa9t\xc3\xa9", 3},
      {"CJK", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 6},
      {"full-width A", "\xef\xbc\xa1", 2},
      {"emoji", "\xf0\x9f\x98\x80", 2},
      {"combining acute", "e\xcc\x81", 1},
      {"zero-width space and joiner", "a\xe2\x80\x8b\xe2\x80\x8d" "b", 2},
      {"variation selector", "\xe2\x9d\xa4\xef\xb8\x8f", 1},
      {"controls count none", "a\t\x1b" "b\xc2\x85", 2},
      {"a stray byte counts one", "a\xe9" "b", 3},
  };
  for (const Case& c : cases) {
    // Per the table, largeur_texte adds 2 for wide and emoji characters, 0 for marks, zero-width
    // characters, selectors and controls, and 1 for a byte that starts no character.
    EXPECT_EQ(c.columns, largeur_texte(c.text.data(), c.text.size())) << c.why;
  }
  // largeur_point gives -1 for C0 and C1 controls and DEL, 0 for a combining mark, 2 for a wide
  // ideograph and 1 otherwise.
  EXPECT_EQ(-1, largeur_point(0));
  EXPECT_EQ(-1, largeur_point('\t'));
  EXPECT_EQ(-1, largeur_point(0x7f));
  EXPECT_EQ(-1, largeur_point(0x9f));
  EXPECT_EQ(1, largeur_point(0xa0));
  EXPECT_EQ(2, largeur_point(0x4e00));
  EXPECT_EQ(0, largeur_point(0x301));
}

TEST(FinGrappe, EndsACharacterAsAPersonSeesIt) {
  struct Case {
    const char* why;
    std::string text;
    size_t cluster;
  } cases[] = {
      {"ASCII", "ab", 1},
      {"CR LF", "\r\nx", 2},
      {"LF CR", "\n\r", 1},
      {"a precomposed letter", "\xc3\xa9x", 2},
      {"a letter and two combining marks", "e\xcc\x81\xcc\xa7x", 5},
      {"CJK", "\xe6\x97\xa5\xe6\x9c\xac", 3},
      {"an emoji and a skin tone", "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd!", 8},
      {"a family joined by ZWJ",
       "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7x", 18},
      {"a flag, then another", "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa",
       8},
      {"a stray byte is its own", "\xe9\xcc\x81", 1},
      {"a stray byte ends the cluster", "e\xe9", 1},
      {"a combining mark alone", "\xcc\x81x", 2},
      {"the whole text", "e\xcc\x81", 3},
  };
  for (const Case& c : cases) {
    // fin_grappe returns the byte length of the first cluster. For example, 'e' plus two two-byte
    // marks gives 1 + 2 + 2 = 5, stopping before 'x'.
    EXPECT_EQ(c.cluster, fin_grappe(c.text.data(), c.text.size())) << c.why;
  }
  // An empty text has no cluster, so the result is 0.
  EXPECT_EQ(0u, fin_grappe("", 0));
}

TEST(PointCp1252, GivesWindowsCharactersAndKeepsTheUndefined) {
  struct Case {
    unsigned char byte;
    int32_t point;
  } cases[] = {
      {0x41, 0x41},   {0x80, 0x20ac}, {0x81, 0x81},   {0x85, 0x2026}, {0x8c, 0x152},
      {0x8d, 0x8d},   {0x8f, 0x8f},   {0x90, 0x90},   {0x92, 0x2019}, {0x9c, 0x153},
      {0x9d, 0x9d},   {0x9f, 0x178},  {0xa0, 0xa0},   {0xe9, 0xe9},   {0xff, 0xff},
  };
  // Bytes that code page 1252 leaves undefined (81, 8D, 8F, 90, 9D) come back as their own value
  // instead of an error.
  for (const Case& c : cases) EXPECT_EQ(c.point, point_cp1252(c.byte)) << int(c.byte);
}

}  // namespace
