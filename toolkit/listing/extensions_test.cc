/*
 * Tests the extension filter: extension_table cutting a ":" list into rows within its
 * 254-character limit, extension_kept matching the text after a name's last dot with and without
 * case folding, and listing_doss refusing an over-long list. Table pre-fills every row with '#',
 * so a row left unterminated or a table left untouched shows up in a check. The listing_doss tests
 * run in a pty, answer the message's pause with a return and expect exit status 1 and the message
 * in the locale's encoding.
 */
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/locale.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"
#include "toolkit/listing/listing.h"
#include "toolkit/listing/listing_internal.h"

namespace {

using tavorin::testing::PtySession;
using tavorin::testing::TempDir;

// Only the first `*count` rows are read, so a return of -1 yields no rows; the memchr check
// catches a row the function never terminated before it is read as a string.
std::vector<std::string> Table(const char* list, int* count) {
  char table[255][255];
  memset(table, '#', sizeof table);
  *count = tavorin::extension_table(list, table);
  std::vector<std::string> rows;
  for (int i = 0; i < *count; ++i) {
    EXPECT_NE(nullptr, memchr(table[i], '\0', sizeof table[i])) << "row " << i << " unterminated";
    rows.emplace_back(table[i]);
  }
  return rows;
}

TEST(ExtensionTable, BuildsOneRowPerListedExtension) {
  // Each piece loses at most one leading "*" and then one leading ".": "**.txt" keeps "*.txt"
  // because after the first "*" the next byte is "*", not ".", and "*." leaves an empty row.
  struct Case {
    const char* list;
    std::vector<std::string> rows;
  } cases[] = {
      {"", {}},
      {"txt", {"txt"}},
      {"*.txt:*.doc", {"txt", "doc"}},
      {".c:h", {"c", "h"}},
      {"txt:", {"txt", ""}},
      {":txt", {"", "txt"}},
      {"*.", {""}},
      {"**.txt", {"*.txt"}},
      {".*txt", {"*txt"}},          // "*" is only dropped before the ".".
      {"*.tar.gz:*", {"tar.gz", ""}},
      {"::", {"", "", ""}},
  };
  for (const Case& c : cases) {
    int count = 0;
    EXPECT_EQ(c.rows, Table(c.list, &count)) << "list: " << c.list;
  }
}

// A line buffer's worth of list is taken whole, however many ":" it holds;
// one character more is refused and leaves the table alone.
TEST(ExtensionTable, TakesListsUpTo254CharactersWhole) {
  int count = 0;
  // 251 ":" plus "txt" is 254 characters: each ":" ends an empty piece, giving rows 0 to 250 empty
  // and "txt" in row 251, 252 in all.
  std::vector<std::string> rows = Table((std::string(251, ':') + "txt").c_str(), &count);
  ASSERT_EQ(252, count);
  EXPECT_EQ("", rows[250]);
  EXPECT_EQ("txt", rows[251]);

  // 254 ":" cut 255 empty pieces, which exactly fill the 255 rows.
  rows = Table(std::string(254, ':').c_str(), &count);
  EXPECT_EQ(255, count);
  EXPECT_EQ(std::vector<std::string>(255, ""), rows);

  std::string long_name(254, 'x');
  rows = Table(long_name.c_str(), &count);
  EXPECT_EQ(std::vector<std::string>{long_name}, rows);

  char table[255][255];
  memset(table, '#', sizeof table);
  // One character over the limit is refused before anything is copied, whatever the list holds;
  // the '#' still in row 0 shows the table was not written.
  EXPECT_EQ(-1, tavorin::extension_table(std::string(255, 'x').c_str(), table));
  EXPECT_EQ(-1, tavorin::extension_table((std::string(254, ':') + ":").c_str(), table));
  EXPECT_EQ('#', table[0][0]);
}

TEST(ExtensionKept, ComparesTheTextAfterTheLastDot) {
  // The extension is 254 bytes after a dot at offset 0; it only matches because it is compared in
  // place rather than copied with its dot into a 255-byte row.
  std::string dot_name = "." + std::string(254, 'a');  // 255 characters.
  std::string dot_list = std::string(254, 'a');
  // The empty row from "txt:" keeps "notes." but not "Makefile", which has no dot at all; an empty
  // list gives count 0 and keeps every name.
  struct Case {
    std::string name;
    std::string list;
    bool kept;
  } cases[] = {
      {"a.txt", "*.txt", true},
      {"c.TXT", "*.txt", false},
      {"Makefile", "*.txt", false},
      {"notes.", "*.txt", false},
      {"notes.", "txt:", true},
      {"Makefile", "txt:", false},
      {".txt", "txt", true},
      {"archive.tar.txt", "txt", true},
      {"archive.tar.txt", "tar.txt", false},
      {"x.doc", "*.txt:*.doc", true},
      {"x.txt", "**.txt", false},
      {"Makefile", "", true},
      {"a.txt", "txtx", false},
      {"a.txtx", "txt", false},
      {dot_name, dot_list, true},
      {dot_name, "txt", false},
  };
  for (const Case& c : cases) {
    char table[255][255];
    int count = tavorin::extension_table(c.list.c_str(), table);
    EXPECT_EQ(c.kept, tavorin::extension_kept(c.name.c_str(), table, count))
        << c.name << " with " << c.list;
  }
}

// Ignoring case folds A to Z only: no locale decides what an accented
// letter matches.
TEST(ExtensionKept, IgnoringCaseFoldsAsciiLettersOnly) {
  // Only A to Z fold: 0xC9 and 0xE9 differ as bytes and stay different, and "[" and "{", though
  // 0x20 apart like a case pair, are not letters.
  struct Case {
    const char* name;
    const char* list;
    bool kept;
  } cases[] = {
      {"MARS.CSV", "*.csv", true},    {"mars.csv", "*.CSV", true},  {"x.Csv", "cSV", true},
      {"x.csvx", "csv", false},       {"x.cs", "csv", false},       {"x.\xc9", "\xe9", false},
      {"x.\xe9", "\xe9", true},       {"x.[", "{", false},          {"NOTES.", "txt:", true},
      {"Makefile", "*.makefile", false},
  };
  for (const Case& c : cases) {
    char table[255][255];
    int count = tavorin::extension_table(c.list, table);
    EXPECT_EQ(c.kept, tavorin::extension_kept(c.name, table, count, true))
        << c.name << " with " << c.list;
  }
}

TEST(ListingDoss, RefusesALongerListBeforeListingAnything) {
  TempDir dir;
  dir.Write("a.txt", "");
  std::string top = dir.path();
  auto session = PtySession::Run([&] {
    listing_doss(top.c_str(), stdout, 1, std::string(255, 'x').c_str());
    return 0;
  });
  // The refusal's message ends in "..." and waits for a key; the return sent here lets it end with
  // status 1, and the output shows nothing was listed.
  ASSERT_TRUE(session->WaitFor("..."));
  session->Send("\r");
  EXPECT_EQ(1, session->Wait());
  EXPECT_EQ("\n!!! La liste d'extensions est trop longue (plus de 254 caract\xe8res)...",
            session->output());
}

// The same message on a UTF-8 terminal: its "è" in UTF-8.
TEST(ListingDoss, RefusesALongerListInUtf8OnAUtf8Terminal) {
  TempDir dir;
  std::string top = dir.path();
  auto session = PtySession::Run([&] {
    // In a UTF-8 locale the same message comes out with its "è" as the two-byte UTF-8 sequence
    // instead of the single Latin-1 byte.
    tavorin::testing::UseUtf8Locale();
    listing_doss(top.c_str(), stdout, 1, std::string(255, 'x').c_str());
    return 0;
  });
  ASSERT_TRUE(session->WaitFor("..."));
  session->Send("\r");
  EXPECT_EQ(1, session->Wait());
  EXPECT_EQ("\n!!! La liste d'extensions est trop longue (plus de 254 caract\xc3\xa8res)...",
            session->output());
}

}  // namespace
