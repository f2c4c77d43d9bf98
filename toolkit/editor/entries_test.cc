/*
 * Tests the profile line entries and chiffre_lettre by feeding scripted keys through KeyboardTest
 * (Keys queues input, Capture runs a read and collects what it writes into written_). Every quit
 * that must end the process runs inside EXPECT_EXIT, in a child whose atexit hook prints the
 * newest history line to stderr for the regular expression to match. The entry tests run once for
 * each kEntries row, the number tests once for each NumberCase, and one test drives nomajloc_des
 * on a real terminal session.
 */
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "gtest/gtest.h"
#include "testing/keyboard.h"
#include "testing/terminal_session.h"
#include "testing/value_text.h"
#include "toolkit/console/console.h"
#include "toolkit/editor/editor.h"

namespace {

using tavorin::testing::ExitText;

using tavorin::testing::KeyboardTest;
using tavorin::testing::TerminalSession;

// Written at exit, so that a test can see what the history held when a quit
// letter ended the process.
void report_newest_line() {
  // The slot just before the write index, since recording advances it: after slot 0 is written the
  // index is 1 and (1 + 9) % 10 gives 0; after slot 9 it is 0 and gives 9.
  int newest = (historique.index_ecriture + 9) % 10;
  fprintf(stderr, "newest=[%s]\n", historique.ligne[newest]);
}

struct Entry {
  const char* name;
  char* (*read)(char*);
  const char* keys;  // Keys that give another line in every other profile,
  const char* line;  // and the line they give in the entry's own.
};

void PrintTo(const Entry& c, std::ostream* os) { *os << c.name; }

// Each row's keys are typed as they stand and compared with the row's line, so the same "(1,5)*2!"
// must give "(1.5)*2!" in calc but "(1.5)*2" in interpret_calc.
const Entry kEntries[] = {
    {"des", nomajloc_des, "2D6\r", "2d6"},
    {"attaque", nomajloc_attaque, "(1,5)*2-3\r", "5152-3"},
    {"calc", nomajloc_calc, "(1,5)*2!\r", "(1.5)*2!"},
    {"interpret_calc", nomajloc_interpret_calc, "(1,5)*2!\r", "(1.5)*2"},
    {"gestion_combattant", nomajloc_gestion_combattant, "&M:s\r", "1Ms"},
};

// Quit lines, lower and upper case, and what the history holds once the
// program has ended.
struct QuitCase {
  const char* keys;
  const char* recorded;  // A regular expression for report_newest_line.
};

const QuitCase kQuitLines[] = {
    {"1q\r", "newest=\\[1q\\]"},
    {"Q\r", "newest=\\[Q\\]"},
};

class LineEntry : public KeyboardTest, public ::testing::WithParamInterface<Entry> {};

TEST_P(LineEntry, QuitLetterEndsTheProgramAfterRecordingTheLine) {
  auto read = GetParam().read;
  for (const QuitCase& quit : kQuitLines) {
    // The child calls exit(0) from the entry, which runs report_newest_line; a read that returned
    // instead would fall out of the block and fail the death test.
    EXPECT_EXIT(
        {
          atexit(report_newest_line);
          Keys(quit.keys);
          char target[255];
          Capture([&] { read(target); });
        },
        ::testing::ExitedWithCode(0), quit.recorded)
        << quit.keys;
  }
}

// A quit letter recorded through chiffre_lettre, which does not quit, is
// recalled in a line entry: Enter then ends the program.
TEST_P(LineEntry, RecalledQuitLetterEndsTheProgram) {
  auto read = GetParam().read;
  // "4q" is recorded by chiffre_lettre, ESC [ A recalls it and Enter ends the second entry;
  // exit(3) makes a wrong first result show up as a wrong exit code.
  EXPECT_EXIT(
      {
        Keys("4q\r\x1b[A\r");
        int result = 0;
        Capture([&] { result = chiffre_lettre(); });
        if (result != CHIFFRE_QUITTER) exit(3);
        char target[255];
        Capture([&] { read(target); });
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_P(LineEntry, ReturnsTheLineInTheTarget) {
  // Two Enters: the first line is "12", the second is empty, and each one is echoed with its line
  // end.
  Keys("12\r\r");
  char target[255];
  char* result = nullptr;
  Capture([&] { result = GetParam().read(target); });
  EXPECT_EQ(result, target);
  EXPECT_STREQ(target, "12");
  Capture([&] { result = GetParam().read(target); });
  EXPECT_STREQ(target, "");
  EXPECT_EQ(written_, "12\n\n");
}

TEST_P(LineEntry, UsesItsOwnProfile) {
  Keys(GetParam().keys);
  char target[255];
  Capture([&] { GetParam().read(target); });
  EXPECT_STREQ(target, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    All, LineEntry, ::testing::ValuesIn(kEntries),
    [](const ::testing::TestParamInfo<Entry>& param_info) { return param_info.param.name; });


struct NumberCase {
  const char* name;
  const char* recorded_keys;  // Typed into nomajloc_attaque or _des first.
  int recorded_profile;
  const char* keys;
  int result;
  const char* line;  // What chfunc holds afterwards.
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class ChiffreLettre : public KeyboardTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(ChiffreLettre, ResultAndLine) {
  const NumberCase& c = GetParam();
  char target[255];
  // An empty recorded_keys skips this step; otherwise the line is recorded in the row's profile so
  // that the up arrow in chiffre_lettre can recall it.
  if (c.recorded_keys[0] != '\0') {
    Keys(c.recorded_keys);
    Capture([&] { nomajloc(target, c.recorded_profile); });
  }
  Keys(c.keys);
  int result = 0;
  Capture([&] { result = chiffre_lettre(); });
  EXPECT_EQ(result, c.result);
  EXPECT_STREQ(chfunc, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChiffreLettre,
    ::testing::Values(
        NumberCase{"EnterAtOnce", "", 0, "\r", CHIFFRE_VIDE, ""},
        NumberCase{"TypedReservedValue", "", 0, "12345678\r", CHIFFRE_VIDE, "12345678"},
        NumberCase{"LeadingZeros", "", 0, "007\r", 7, "007"},
        NumberCase{"Quit", "", 0, "4Q\r", CHIFFRE_QUITTER, "4Q"},
        NumberCase{"AccentedKey", "", 0, "\xc3\xa9\r", 2, "2"},
        NumberCase{"TooLargeIsClamped", "", 0, "99999999999\r", INT_MAX, "99999999999"},
        NumberCase{"RecalledNegative", "-5\r", 3, "\x1b[A\r", -5, "-5"},
        NumberCase{"RecalledDice", "2d6\r", 2, "\x1b[A\r", 2, "2d6"},
        NumberCase{"RecalledTooSmallIsClamped", "-99999999999\r", 3, "\x1b[A\r", INT_MIN,
                   "-99999999999"},
        NumberCase{"RecalledSpaces", "  \r", 2, "\x1b[A\r", 0, "  "}),
    [](const ::testing::TestParamInfo<NumberCase>& param_info) { return param_info.param.name; });

// chiffre_lettre returns CHIFFRE_QUITTER instead of exiting, so the second read still runs, and
// the quit line stays in the history.
TEST_F(KeyboardTest, ChiffreLettreQuitLetsTheProgramGoOn) {
  Keys("4Q\r5\r");
  int first = 0;
  int second = 0;
  Capture([&] {
    first = chiffre_lettre();
    second = chiffre_lettre();
  });
  EXPECT_EQ(first, CHIFFRE_QUITTER);
  EXPECT_EQ(second, 5);
  EXPECT_STREQ(historique.ligne[0], "4Q");
}

// On a real terminal, quitting leaves the terminal as it was found.
TEST(LineEntryOnATerminal, QuitHandsTheTerminalBack) {
  auto session = TerminalSession::Run([] {
    atexit(report_newest_line);
    char target[255];
    nomajloc_des(target);
    // Reached only if no quit letter ended the process, so exit code 0 proves the quit path ran.
    return 5;
  });
  ASSERT_NE(session, nullptr);
  // Each key is sent only once the entry has put the terminal in raw mode, so it is read key by
  // key rather than line by line.
  ASSERT_TRUE(session->WaitForRawMode());
  session->Send("1");
  ASSERT_TRUE(session->WaitFor("1"));
  ASSERT_TRUE(session->WaitForRawMode());
  session->Send("q\r");
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
  EXPECT_EQ(session->output(), "1q\nnewest=[1q]\n");
  // The quit must have restored the settings the terminal had before the entry changed them.
  EXPECT_TRUE(session->SettingsAsFound());
}

}  // namespace
