/*
 * Tests the accent hook and the public routines built on it. The early tests run in the test's own
 * process and expect every byte unchanged, that is, a Latin-1 terminal. The HookCopy and
 * TextColumns tests pass the charset and the sizes directly. The final two tests run in a child
 * that first sets a UTF-8 locale. Tests of putsacc run it in a child through RunChild so that its
 * standard output can be compared.
 */
#include <string.h>

#include <string>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/locale.h"
#include "toolkit/console/accent_internal.h"
#include "toolkit/console/console.h"
#include "toolkit/unicode/unicode.h"

namespace {

using tavorin::testing::RunChild;
using tavorin::testing::UseUtf8Locale;

// UTF-8 forms of the Latin-1 letters used below.
const char kE[] = "\xc3\xa9";  // é
const char kA[] = "\xc3\xa0";  // à

// The empty source also shows that acc writes the terminating NUL over the destination's old
// contents.
TEST(Acc, CopiesUnchangedAndReturnsTheDestination) {
  char destination[32] = "previous";
  EXPECT_EQ(destination, acc("", destination));
  EXPECT_STREQ("", destination);
  EXPECT_STREQ("r\xe9sum\xe9 \xe0 100%", acc("r\xe9sum\xe9 \xe0 100%", destination));
}

// The 300-byte case is cut to 254 because putsacc passes a line buffer's size minus one as the
// source limit, not the length of chfunc.
TEST(Putsacc, WritesTheTextAsItIsWithNoLineEnd) {
  struct Case {
    std::string text;
    std::string written;
  } cases[] = {
      {"", ""},
      {"100% %s %d", "100% %s %d"},
      {"deuxi\xe8me \xe0", "deuxi\xe8me \xe0"},
      {"ligne\n?: ", "ligne\n?: "},
      // A text longer than a line buffer is cut to its 254 first characters.
      {std::string(300, 'x'), std::string(254, 'x')},
  };
  // Each case gets a fresh child, so nothing one putsacc leaves in chfunc is seen by the next.
  for (const Case& c : cases) {
    auto result = RunChild([&] {
      putsacc(c.text.c_str());
      return 0;
    });
    EXPECT_EQ(c.written, result.out);
  }
}

TEST(Accchar, GivesBackTheCharacter) {
  EXPECT_EQ('\xe8', accchar('\xe8'));
  EXPECT_EQ('a', accchar('a'));
}

// A 5000-byte text is at least chfunc's size, so transacc returns before converting anything.
// Nothing past chfunc's end is touched.
TEST(Transacc, LeavesTextsUnchangedWhateverTheirLength) {
  char text[] = "\xe9t\xe9";
  transacc(text);
  EXPECT_STREQ("\xe9t\xe9", text);

  std::string longer(5000, 'y');
  transacc(&longer[0]);
  EXPECT_EQ(std::string(5000, 'y'), longer.c_str()) << "nothing is lost past chfunc's size";
}

// utf8_valide is compared with 1, so any other return counts as not valid.
TEST(Utf8Valide, AcceptsWellFormedTextOnly) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ASCII", true},
      {"r\xc3\xa9sum\xc3\xa9", true},
      {"\xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf", true},  // euro, emoji, U+10FFFF
      {"\xe9t\xe9", false},                                      // Latin-1
      {"\xc3", false},                                           // cut short
      {"\xe2\x82", false},
      {"\xa9", false},                  // a continuation byte alone
      {"\xc0\xaf", false},              // overlong "/"
      {"\xe0\x80\xaf", false},          // overlong, three bytes
      {"\xf0\x80\x80\xaf", false},      // overlong, four bytes
      {"\xed\xa0\x80", false},          // a surrogate
      {"\xf4\x90\x80\x80", false},      // past U+10FFFF
      {"\xf5\x80\x80\x80", false},
      {"\xff", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.valid, utf8_valide(c.text.data(), c.text.size()) == 1) << c.text;
  }
}

// The hook with its sizes given: what it writes for each charset, and where
// it cuts when the destination is smaller than the result.
TEST(HookCopy, ConvertsForUtf8AndCutsOnlyBetweenCharacters) {
  // why labels the failure, and written is both the expected text and, by its size, the expected
  // return value.
  struct Case {
    const char* why;
    std::string source;
    size_t source_limit;
    size_t capacity;
    bool utf8;
    std::string written;
  } cases[] = {
      {"Latin-1 terminal: as it is", "\xe9t\xe9 100%", SIZE_MAX, 64, false, "\xe9t\xe9 100%"},
      {"Latin-1 terminal: cut anywhere", "\xe9t\xe9", SIZE_MAX, 3, false, "\xe9t"},
      {"Latin-1 source limit", "abcdef", 4, 64, false, "abcd"},
      {"Latin-1 text converted", "\xe9t\xe9 \xe0 100%", SIZE_MAX, 64, true,
       std::string(kE) + "t" + kE + " " + kA + " 100%"},
      {"every byte from 0x80 up", "\x80\xbf\xc0\xff", SIZE_MAX, 64, true,
       "\xc2\x80\xc2\xbf\xc3\x80\xc3\xbf"},
      {"UTF-8 text unchanged", "r\xc3\xa9sum\xc3\xa9 \xe2\x82\xac", SIZE_MAX, 64, true,
       "r\xc3\xa9sum\xc3\xa9 \xe2\x82\xac"},
      {"UTF-8 characters kept, other bytes converted", "\xc3\xa9\xe9", SIZE_MAX, 64, true,
       "\xc3\xa9\xc3\xa9"},
      {"a Latin-1 message holding a UTF-8 name",
       "Fichier \xab na\xc3\xafve \xe2\x82\xac.txt \xbb cr\xe9\xe9", SIZE_MAX, 64, true,
       "Fichier \xc2\xab na\xc3\xafve \xe2\x82\xac.txt \xc2\xbb cr\xc3\xa9\xc3\xa9"},
      {"a character cut short is bytes", "\xe2\x82\xe9", SIZE_MAX, 64, true,
       "\xc3\xa2\xc2\x82\xc3\xa9"},
      {"a continuation byte after a character", "\xc3\xa9\xa9\xe9", SIZE_MAX, 64, true,
       "\xc3\xa9\xc2\xa9\xc3\xa9"},
      {"mixed, source limit inside a character", "\xe9\xc3\xa9", 2, 64, true,
       std::string(kE)},
      {"mixed, a character that does not fit whole", "\xe9\xe2\x82\xac", SIZE_MAX, 5, true,
       std::string(kE)},
      {"converted, a letter that does not fit whole", "a\xe9\xe9", SIZE_MAX, 5, true,
       std::string("a") + kE},
      {"UTF-8, a character that does not fit whole", "a\xe2\x82\xac", SIZE_MAX, 4, true, "a"},
      {"UTF-8 source limit inside a character", "ab\xc3\xa9z", 3, 64, true, "ab"},
      {"UTF-8 source limit after a character", "ab\xc3\xa9z", 4, 64, true, "ab\xc3\xa9"},
      {"converted source limit", "\xe9\xe9\xe9", 2, 64, true, std::string(kE) + kE},
      {"nothing fits", "\xe9", SIZE_MAX, 2, true, ""},
      {"empty", "", SIZE_MAX, 1, true, ""},
  };
  // Worked case "mixed, a character that does not fit whole": with capacity 5 there is room for 4
  // bytes. 0xe9 becomes 2 bytes, then the 3-byte character would reach 5, which is more than 4, so
  // the copy stops at kE.
  for (const Case& c : cases) {
    std::string destination(c.capacity + 8, '#');
    size_t n = tavorin::hook_copy(c.source.c_str(), c.source_limit, &destination[0], c.capacity,
                                  c.utf8);
    EXPECT_EQ(c.written, destination.c_str()) << c.why;
    EXPECT_EQ(c.written.size(), n) << c.why;
    EXPECT_EQ(std::string(8, '#'), destination.substr(c.capacity)) << c.why << ": wrote past";
  }
}

// The destination equals the source, so hook_copy takes the back-to-front path. The 4 bytes grow
// to 6 (2+1+2+1).
TEST(HookCopy, ConvertsInPlaceInABufferLargeEnough) {
  char buffer[16] = "\xe9t\xe9!";
  EXPECT_EQ(6u, tavorin::hook_copy(buffer, SIZE_MAX, buffer, sizeof buffer, true));
  EXPECT_EQ(std::string(kE) + "t" + kE + "!", buffer);
  // The units are 0xe9 (2), the well-formed 0xc3 0xa9 (2), a lone 0xa9 (2), a 4-byte character (4)
  // and 0xe9 (2), for 12 bytes in all.
  char mixed[32] = "\xe9\xc3\xa9\xa9\xf0\x9f\x98\x80\xe9";
  EXPECT_EQ(12u, tavorin::hook_copy(mixed, SIZE_MAX, mixed, sizeof mixed, true));
  EXPECT_EQ(std::string(kE) + "\xc3\xa9\xc2\xa9\xf0\x9f\x98\x80" + kE, mixed);
}

// On a UTF-8 terminal the 6 bytes hold 4 characters; on Latin-1 each byte is a column. In the
// third text, two 3-byte wide characters take 2 columns each, and the "e" plus a combining mark
// adds 1, for 5.
TEST(TextColumns, CountsColumnsOnAUtf8Terminal) {
  EXPECT_EQ(4u, tavorin::text_columns("\xc3\xa9t\xc3\xa9!", true));
  EXPECT_EQ(6u, tavorin::text_columns("\xc3\xa9t\xc3\xa9!", false));
  EXPECT_EQ(5u, tavorin::text_columns("\xe6\x97\xa5\xe6\x9c\xac" "e\xcc\x81", true));
}

// The public routines on a UTF-8 terminal (LC_ALL=C.UTF-8 in the child).
TEST(Putsacc, WritesUtf8ToAUtf8Terminal) {
  // In "x" plus 150 two-byte letters, byte 254 is the second byte of the letter that starts at
  // 253. The cut therefore backs up to 253 bytes: "x" and 126 letters.
  const std::string e300(300, '\xe9');
  std::string utf8_e150;
  for (int i = 0; i < 150; ++i) utf8_e150 += kE;
  std::string converted_254;
  for (int i = 0; i < 254; ++i) converted_254 += kE;
  struct Case {
    std::string text;
    std::string written;
  } cases[] = {
      {"", ""},
      {"100% %s %d", "100% %s %d"},
      {"deuxi\xe8me \xe0", std::string("deuxi\xc3\xa8me ") + kA},
      {"d\xc3\xa9j\xc3\xa0 UTF-8 %s", "d\xc3\xa9j\xc3\xa0 UTF-8 %s"},
      // 254 bytes are shown: 254 Latin-1 letters take 508 bytes once written.
      {e300, converted_254},
      // A UTF-8 text is cut before the letter that byte 254 would split.
      {"x" + utf8_e150, "x" + utf8_e150.substr(0, 252)},
  };
  for (const Case& c : cases) {
    auto result = RunChild([&] {
      UseUtf8Locale();
      putsacc(c.text.c_str());
      return 0;
    });
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(c.written, result.out) << c.text;
  }
}

// Each failed check returns its own status, so a nonzero status names the first routine that went
// wrong.
TEST(AccentHook, PublicRoutinesOnAUtf8Terminal) {
  auto result = RunChild([] {
    UseUtf8Locale();
    // Five source bytes, each taking at most two bytes once converted, plus the NUL.
    char destination[2 * 5 + 1];
    if (strcmp(acc("\xe9t\xe9!!", destination), "\xc3\xa9t\xc3\xa9!!") != 0) return 1;
    // One letter has no one-byte form: it comes back as it was, and chfunc
    // holds its UTF-8 form.
    if (accchar('\xe8') != '\xe8' || strcmp(chfunc, "\xc3\xa8") != 0) return 2;
    if (accchar('a') != 'a') return 3;
    // transacc never lengthens: the last letter no longer fits.
    char text[] = "\xe9t\xe9";
    // The 3-byte text gives transacc a capacity of 4, so 3 bytes of room. 0xe9 takes 2 and "t"
    // takes 1, and the second letter's 2 bytes no longer fit.
    transacc(text);
    if (strcmp(text, "\xc3\xa9t") != 0) return 4;
    char utf8[] = "\xc3\xa9t\xc3\xa9";
    transacc(utf8);
    if (strcmp(utf8, "\xc3\xa9t\xc3\xa9") != 0) return 5;
    // chfunc still holds the two bytes accchar left there, so source and destination are one
    // buffer.
    transacc(chfunc);  // the text may be chfunc itself
    return 0;
  });
  EXPECT_EQ(0, result.status);
}

}  // namespace
