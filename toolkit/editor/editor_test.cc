#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <ostream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/keyboard.h"
#include "testing/pty_session.h"
#include "testing/terminal_session.h"
#include "toolkit/editor/editor.h"

namespace {

using tavorin::testing::KeyboardTest;
using tavorin::testing::TerminalSession;

// Key bytes as a UTF-8 AZERTY terminal sends them in raw mode.
const std::string kEnter = "\r";
const std::string kBackspace = "\x7f";
const std::string kLeft = "\x1b[D";
const std::string kRight = "\x1b[C";
const std::string kUp = "\x1b[A";
const std::string kDown = "\x1b[B";
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";
const std::string kDelete = "\x1b[3~";
const std::string kPageUp = "\x1b[5~";
const std::string kPageDown = "\x1b[6~";

// --- What the editor writes -----------------------------------------------

struct EditCase {
  const char* name;
  std::vector<const char*> history;  // Recorded before the entry, oldest first.
  std::string keys;
  std::string written;
  std::string line;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditorWrites : public KeyboardTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditorWrites, ExactBytesAndLine) {
  const EditCase& c = GetParam();
  for (const char* line : c.history) ajout_historique(line);
  Keys(c.keys);
  EXPECT_EQ(Line(1), c.line);
  EXPECT_EQ(written_, c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, EditorWrites,
    ::testing::Values(
        EditCase{"InsertInTheMiddle", {}, "1234" + kLeft + kLeft + "9" + kEnter,
                 "1234\b\b334\b\b\b9\n", "12934"},
        EditCase{"InsertAtTheStart", {}, "12" + kHome + "3" + kEnter, "12\b\b112\b\b\b3\n", "312"},
        EditCase{"BackspaceInTheMiddle", {}, "1234" + kLeft + kLeft + kBackspace + kEnter,
                 "1234\b\b\b34 \b\b\b\n", "134"},
        EditCase{"DeleteInTheMiddle", {}, "1234" + kLeft + kLeft + kDelete + kEnter,
                 "1234\b\b4 \b\b\n", "124"},
        EditCase{"DeleteTheLastCharacter", {}, "1234" + kLeft + kDelete + kEnter,
                 "1234\b \b\n", "123"},
        EditCase{"BackspaceAtTheEnd", {}, "1234" + kBackspace + kEnter, "1234\b \b\n", "123"},
        EditCase{"RecallWipesTheLine", {"99"}, "1234" + kLeft + kLeft + kLeft + kUp + kEnter,
                 "1234\b\b\b\b    \b\b\b\b99\n", "99"},
        EditCase{"AccentedKey", {}, "\xc3\xa9" + kEnter, "2\n", "2"},
        EditCase{"EnterAtOnce", {}, kEnter, "\n", ""},
        EditCase{"HomeAndEnd", {}, "123" + kHome + kEnd + kEnter, "123\b\b\b123\n", "123"},
        EditCase{"EditingKeysAtTheBoundsDoNothing", {},
                 kLeft + kHome + kBackspace + kDelete + "12" + kRight + kEnd + kDelete + kEnter,
                 "12\n", "12"},
        EditCase{"UpWithAnEmptyHistory", {}, "12" + kUp + kEnter, "12\b\b  \b\b\n", ""},
        EditCase{"EscapeThenEnterIsConsumed", {}, "1\x1b" + kEnter + "2" + kEnter, "12\n", "12"},
        EditCase{"EscapeThenARecalls", {"55"}, "\x1b" "A" + kEnter, "55\n", "55"},
        EditCase{"PrefixThenEnterIsRefused", {}, "1\xc3" + kEnter + "2" + kEnter, "12\n", "12"},
        EditCase{"PageKeys", {"11", "22", "33"}, kPageUp + kPageDown + kEnter,
                 "11\b\b  \b\b33\n", "33"},
        EditCase{"UpAndDown", {"11", "22", "33"}, kUp + kUp + kDown + kEnter,
                 "33\b\b  \b\b22\b\b  \b\b33\n", "33"},
        EditCase{"RecalledLineIsEditable", {"123"}, kUp + kLeft + kBackspace + "5" + kEnter,
                 "123\b\b3 \b\b33\b\b5\n", "153"},
        EditCase{"QuitLettersAreStored", {}, "1q2" + kEnter, "1q2\n", "1q2"}),
    [](const ::testing::TestParamInfo<EditCase>& param_info) { return param_info.param.name; });

// --- The key table ------------------------------------------------------------

struct KeyRow {
  const char* name;
  std::string bytes;
  // What profiles 1 to 6 give; '~' stands for a refusal.
  const char* gives;
};

void PrintTo(const KeyRow& c, std::ostream* os) { *os << c.name; }

class KeyTable : public KeyboardTest, public ::testing::WithParamInterface<KeyRow> {};

TEST_P(KeyTable, EveryProfile) {
  const KeyRow& row = GetParam();
  for (int profile = 0; profile <= 7; ++profile) {
    int column = profile >= 1 && profile <= 6 ? profile : 1;
    char expected = row.gives[column - 1];
    std::string line = expected == '~' ? "" : std::string(1, expected);
    written_.clear();
    Keys(row.bytes + kEnter);
    EXPECT_EQ(Line(profile), line) << "profile " << profile;
    EXPECT_EQ(written_, line + "\n") << "profile " << profile;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeyTable,
    ::testing::Values(
        KeyRow{"Digit0", "0", "000000"}, KeyRow{"Digit9", "9", "999999"},
        KeyRow{"Ampersand", "&", "111111"}, KeyRow{"EAcute", "\xc3\xa9", "222222"},
        KeyRow{"Copyright", "\xc2\xa9", "222222"}, KeyRow{"DoubleQuote", "\"", "333333"},
        KeyRow{"Apostrophe", "'", "444444"}, KeyRow{"OpenParen", "(", "555((5"},
        KeyRow{"Minus", "-", "66---6"}, KeyRow{"EGrave", "\xc3\xa8", "777777"},
        KeyRow{"Underscore", "_", "888888"}, KeyRow{"CCedilla", "\xc3\xa7", "999999"},
        KeyRow{"AGrave", "\xc3\xa0", "000000"}, KeyRow{"Space", " ", "~ ~~~~"},
        KeyRow{"LowerD", "d", "~d~~~~"}, KeyRow{"UpperD", "D", "~d~~~~"},
        KeyRow{"Plus", "+", "~~+++~"}, KeyRow{"Equals", "=", "~~+++~"},
        KeyRow{"Slash", "/", "~~///~"}, KeyRow{"Colon", ":", "~~///~"},
        KeyRow{"Backslash", "\\", "~~///~"}, KeyRow{"Star", "*", "~~~**~"},
        KeyRow{"Micro", "\xc2\xb5", "~~~**~"}, KeyRow{"CloseParen", ")", "~~~))~"},
        KeyRow{"Degree", "\xc2\xb0", "~~~))~"}, KeyRow{"Dot", ".", "~~~..~"},
        KeyRow{"Comma", ",", "~~~..~"}, KeyRow{"Semicolon", ";", "~~~..~"},
        KeyRow{"Question", "?", "~~~..~"}, KeyRow{"Bang", "!", "~~~!~~"},
        KeyRow{"Section", "\xc2\xa7", "~~~!~~"}, KeyRow{"LowerE", "e", "~~~E~~"},
        KeyRow{"UpperE", "E", "~~~E~~"}, KeyRow{"LowerF", "f", "~~~F~~"},
        KeyRow{"UpperF", "F", "~~~F~~"}, KeyRow{"UpperM", "M", "~~~~~M"},
        KeyRow{"UpperN", "N", "~~~~~N"}, KeyRow{"UpperR", "R", "~~~~~R"},
        KeyRow{"UpperS", "S", "~~~~~S"}, KeyRow{"LowerM", "m", "~~~~~m"},
        KeyRow{"LowerN", "n", "~~~~~n"}, KeyRow{"LowerR", "r", "~~~~~r"},
        KeyRow{"LowerS", "s", "~~~~~s"}, KeyRow{"LowerQ", "q", "qqqqqq"},
        KeyRow{"UpperQ", "Q", "QQQQQQ"},
        // Refused everywhere.
        KeyRow{"LineFeed", "\n", "~~~~~~"}, KeyRow{"Tab", "\t", "~~~~~~"},
        KeyRow{"CtrlC", "\x03", "~~~~~~"}, KeyRow{"CtrlD", "\x04", "~~~~~~"},
        KeyRow{"ByteFF", "\xff", "~~~~~~"}, KeyRow{"Latin1EAcute", "\xe9", "~~~~~~"},
        KeyRow{"Tilde", "~", "~~~~~~"}, KeyRow{"LowerA", "a", "~~~~~~"},
        KeyRow{"TwoPrefixes", "\xc3\xc3", "~~~~~~"}, KeyRow{"PrefixThenA", "\xc2" "A", "~~~~~~"},
        KeyRow{"EuroSign", "\xe2\x82\xac", "~~~~~~"}, KeyRow{"UpperAGrave", "\xc3\x80", "~~~~~~"}),
    [](const ::testing::TestParamInfo<KeyRow>& param_info) { return param_info.param.name; });

// --- History, profiles and the end of input --------------------------------

TEST_F(KeyboardTest, RecordsNonEmptyLinesOnly) {
  ajout_historique("11");
  ajout_historique("22");
  parcours_historique(-1);
  Keys(kEnter + "   " + kEnter + kUp + kEnter);
  EXPECT_EQ(Line(1), "");
  // Enter at once leaves the history and both its indexes as they were.
  EXPECT_EQ(historique.index_ecriture, 2);
  EXPECT_EQ(historique.index_parcours, 1);
  // A line of spaces is a line like any other.
  EXPECT_EQ(Line(2), "   ");
  EXPECT_STREQ(historique.ligne[2], "   ");
  EXPECT_EQ(historique.index_parcours, 3);
  // A recalled line entered again is recorded again, as the newest.
  EXPECT_EQ(Line(1), "   ");
  EXPECT_STREQ(historique.ligne[3], "   ");
  EXPECT_EQ(historique.index_ecriture, 4);
}

TEST_F(KeyboardTest, RecalledLineKeepsTheCharactersOfItsProfile) {
  Keys("2d6" + kEnter + kUp + kEnter);
  EXPECT_EQ(Line(2), "2d6");
  EXPECT_EQ(Line(1), "2d6");
}

TEST_F(KeyboardTest, BrowsingGoesOnFromOneEntryToTheNext) {
  for (const char* line : {"11", "22", "33"}) ajout_historique(line);
  // The first entry browses to "22", then empties its line: nothing is
  // recorded, so the next entry starts browsing from "22".
  Keys(kUp + kUp + kBackspace + kBackspace + kEnter + kUp + kEnter);
  EXPECT_EQ(Line(1), "");
  EXPECT_EQ(Line(1), "11");
}

TEST_F(KeyboardTest, LineStopsAt254Characters) {
  std::string full(254, '1');
  Keys(std::string(300, '7') + kEnter + full + "2" + kHome + "3" + kLeft + kRight + "4" + kEnter);
  EXPECT_EQ(Line(1), std::string(254, '7'));
  EXPECT_EQ(written_, std::string(254, '7') + "\n");
  written_.clear();
  // In the middle of a full line too: only the cursor moves.
  EXPECT_EQ(Line(1), full);
  EXPECT_EQ(written_, full + std::string(254, '\b') + "1\n");
  EXPECT_STREQ(historique.ligne[1], full.c_str());
}

struct EndCase {
  const char* name;
  std::string keys;
  std::string line;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndOfInput : public KeyboardTest, public ::testing::WithParamInterface<EndCase> {};

// End of input ends the entry as Enter would, wherever it comes; every entry
// after it returns an empty line at once.
TEST_P(EndOfInput, EndsTheEntryLikeEnter) {
  Keys(GetParam().keys);
  EXPECT_EQ(Line(4), GetParam().line);
  EXPECT_EQ(written_.back(), '\n');
  EXPECT_STREQ(historique.ligne[0], GetParam().line.c_str());
  written_.clear();
  EXPECT_EQ(Line(4), "");
  EXPECT_EQ(written_, "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Places, EndOfInput,
    ::testing::Values(EndCase{"AfterAKey", "12", "12"}, EndCase{"Nothing", "", ""},
                      EndCase{"AfterAPrefix", "1\xc3", "1"}, EndCase{"AfterEscape", "1\x1b", "1"},
                      EndCase{"InsideASequence", "1\x1b[", "1"},
                      EndCase{"InsideAPageKey", "1\x1b[5", "1"},
                      // Line feeds are refused keys, not line ends.
                      EndCase{"FileLines", "1+2\n3\n", "1+23"}),
    [](const ::testing::TestParamInfo<EndCase>& param_info) { return param_info.param.name; });

// --- On a real terminal ----------------------------------------------------

// Real key bytes typed at a terminal, each group sent once the child waits in
// raw mode; the echo is exactly the editor's, the final line feed included.
TEST(EditorOnATerminal, EditsRecallsAndHandsTheTerminalBack) {
  auto session = TerminalSession::Run([] {
    init_historique_saisie();
    ajout_historique("99");
    char target[255];
    nomajloc(target, 4);
    printf("[%s]", target);
    return 0;
  });
  ASSERT_NE(session, nullptr);

  std::string expected;
  auto type = [&](const std::string& keys, const std::string& echo) {
    ASSERT_TRUE(session->WaitForRawMode());
    ASSERT_TRUE(session->Send(keys));
    expected += echo;
    ASSERT_TRUE(session->WaitFor(expected)) << "after " << keys;
  };
  type("\xc3\xa9", "2");              // é
  type("\xc2\xa7", "!");              // §
  type("(", "(");
  type(kLeft, "\b");
  // Delete, its '~' (refused), a lone Latin-1 é (refused), Backspace. The
  // '~' is sent with the keys after it, so that the next keys never reach
  // the terminal between two reads.
  type(kDelete + "\xe9" + kBackspace, " \b\b \b");
  type(kUp, "\b \b99");
  ASSERT_TRUE(session->WaitForRawMode());
  session->Send(kEnter);
  EXPECT_EQ(session->Wait(), 0);
  EXPECT_EQ(session->output(), expected + "\n[99]");
  EXPECT_TRUE(session->SettingsAsFound());
}

// The keys of a line in one burst, Enter a fraction of a millisecond later,
// while the editor is still busy with the burst: the terminal stays raw for
// the whole entry, so no Enter is lost (turned into a refused line feed) and
// nothing is echoed by the terminal itself (echo is on in its usual settings
// here). The worked examples give exactly their bytes, one entry after
// another. The gaps are part of the input, not a wait for output.
TEST(EditorOnATerminal, KeysInQuickSuccessionAreNeitherLostNorEchoedTwice) {
  struct Entry {
    std::string keys;
    std::string written;
  };
  std::vector<Entry> entries = {
      {"1234" + kLeft + kLeft + "9\r", "1234\b\b334\b\b\b9\n[12934]"},
      {"1234" + kLeft + kLeft + kBackspace + "\r", "1234\b\b\b34 \b\b\b\n[134]"},
      {"1234" + kLeft + kLeft + kDelete + "\r", "1234\b\b4 \b\b\n[124]"},
      {"1234" + kBackspace + "\r", "1234\b \b\n[123]"},
      {"99\r", "99\n[99]"},
      {"1234" + kLeft + kLeft + kLeft + kUp + "\r", "1234\b\b\b\b    \b\b\b\b99\n[99]"},
      {"\xc3\xa9\r", "2\n[2]"},
  };
  for (int i = 0; i < 30; ++i) entries.push_back({"123456789\r", "123456789\n[123456789]"});
  const int count = static_cast<int>(entries.size());
  tavorin::testing::PtyOptions options;
  options.echo = true;
  auto session = TerminalSession::Run(
      [count] {
        init_historique_saisie();
        for (int i = 0; i < count; ++i) {
          char target[255];
          nomajloc(target, 1);
          printf("[%s]", target);
        }
        return 0;
      },
      options);
  ASSERT_NE(session, nullptr);
  std::string expected = "\n";  // the terminal's own echo of the go
  int gap_us = 0;
  for (const Entry& entry : entries) {
    ASSERT_TRUE(session->WaitForRawMode());
    ASSERT_TRUE(session->Send(entry.keys.substr(0, entry.keys.size() - 1)));
    gap_us = (gap_us + 100) % 1000;
    usleep(static_cast<useconds_t>(gap_us));
    ASSERT_TRUE(session->Send("\r"));
    expected += entry.written;
    ASSERT_TRUE(session->WaitFor(expected, 5000)) << session->output();
  }
  EXPECT_EQ(session->Wait(), 0);
  EXPECT_EQ(session->output(), expected);
  EXPECT_TRUE(session->SettingsAsFound());
}

// The terminal stays raw from the first key of an entry to its Enter, even
// while the editor is held between two keys: here the terminal's output is
// full (the test reads nothing), so the editor blocks writing the echo of the
// first key, which it does before it waits for the next. Once the child is
// held there, the terminal must still be raw; in its usual
// settings, the Enter typed now would reach the editor as a line feed.
TEST(EditorOnATerminal, StaysRawBetweenTwoKeysOfAnEntry) {
  auto session = TerminalSession::Run([] {
    int flags = fcntl(1, F_GETFL);
    fcntl(1, F_SETFL, flags | O_NONBLOCK);
    while (write(1, "-", 1) == 1) {
    }
    fcntl(1, F_SETFL, flags);
    char target[255];
    nomajloc(target, 1);
    printf("[%s]", target);
    return 0;
  });
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->WaitForRawMode());
  ASSERT_TRUE(session->Send("12"));
  EXPECT_TRUE(session->WaitUntilBlockedIn(SYS_write, 1));
  struct termios held;
  ASSERT_TRUE(session->Settings(&held));
  EXPECT_EQ(held.c_lflag & ICANON, 0u) << "the terminal left raw mode inside the entry";
  ASSERT_TRUE(session->Send("\r"));
  EXPECT_EQ(session->Wait(), 0);
  EXPECT_NE(session->output().find("12\n[12]"), std::string::npos);
}

// The child of a small job-control shell: `reader` runs in a process group of
// its own, in the foreground, and the shell writes <stopped> each time it
// stops and <end N> when it exits with status N.
int ShellWithReader(const std::function<void()>& reader) {
  int go[2];
  if (pipe(go) != 0) return 2;
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    char c;
    if (read(go[0], &c, 1) != 1) _exit(3);
    reader();
    fflush(stdout);
    _exit(0);
  }
  setpgid(child, child);
  tcsetpgrp(0, child);
  printf("<R%d>", static_cast<int>(child));
  fflush(stdout);
  if (write(go[1], "g", 1) != 1) return 4;
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WUNTRACED) != child) return 5;
    if (WIFSTOPPED(status)) {
      printf("<stopped>");
      fflush(stdout);
      continue;
    }
    printf("<end %d>", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
  }
}

class EditorStopped : public ::testing::TestWithParam<int> {};

// Stopped while it waits for a key (kill -TSTP, or a read or a change of
// settings from the background), the entry first puts the terminal back, so
// the shell gets it as it was; on SIGCONT it is raw again and the line typed
// so far is kept.
TEST_P(EditorStopped, PutsTheTerminalBackAndGoesOnWithTheLine) {
  int sig = GetParam();
  auto session = TerminalSession::Run([] {
    return ShellWithReader([] {
      char target[255];
      nomajloc(target, 1);
      printf("[%s]", target);
    });
  });
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->WaitFor(">"));
  pid_t reader = atoi(session->output().c_str() + 2);
  size_t from = session->output().size();
  ASSERT_TRUE(session->WaitForRawMode());
  ASSERT_TRUE(session->Send("12"));
  ASSERT_TRUE(session->WaitFor("12", 10000, from));
  kill(reader, sig);
  ASSERT_TRUE(session->WaitFor("<stopped>", 10000, from)) << session->output();
  EXPECT_TRUE(session->SettingsAsFound());
  kill(reader, SIGCONT);
  ASSERT_TRUE(session->WaitForRawMode());
  ASSERT_TRUE(session->Send("3\r"));
  EXPECT_EQ(session->Wait(), 0);
  EXPECT_EQ(session->output().substr(from), "12<stopped>3\n[123]<end 0>");
  EXPECT_TRUE(session->SettingsAsFound());
}

INSTANTIATE_TEST_SUITE_P(Signals, EditorStopped, ::testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           switch (param_info.param) {
                             case SIGTSTP: return std::string("TSTP");
                             case SIGTTIN: return std::string("TTIN");
                             default: return std::string("TTOU");
                           }
                         });

volatile sig_atomic_t interrupted = 0;
extern "C" void note_interrupt(int) { interrupted = 1; }

// A handler installed without SA_RESTART ends the entry at once: the line
// typed so far is returned (and recorded), with neither end of input nor an
// error on stdin, so the program's own code can act on its flag; the next
// entry waits for keys again.
TEST(EditorOnATerminal, HandlerWithoutRestartEndsTheEntryAndKeepsTheLine) {
  auto session = TerminalSession::Run([] {
    struct sigaction own = {};
    own.sa_handler = note_interrupt;
    sigaction(SIGINT, &own, nullptr);
    init_historique_saisie();
    char target[255];
    nomajloc(target, 1);
    printf("[%s,%d,%d,%d,%s]", target, static_cast<int>(interrupted), feof(stdin) != 0,
           ferror(stdin) != 0, historique.ligne[0]);
    nomajloc(target, 1);
    printf("[%s]", target);
    return 0;
  });
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->WaitForRawMode());
  ASSERT_TRUE(session->Send("12"));
  ASSERT_TRUE(session->WaitFor("12"));
  // The signal must find the entry waiting for the next key, not between
  // the echo of "2" and that wait.
  ASSERT_TRUE(session->WaitUntilReadingInput());
  kill(session->pid(), SIGINT);
  ASSERT_TRUE(session->WaitFor("12\n[12,1,0,0,12]")) << session->output();
  ASSERT_TRUE(session->WaitForRawMode());
  ASSERT_TRUE(session->Send("3\r"));
  EXPECT_EQ(session->Wait(), 0);
  EXPECT_EQ(session->output(), "12\n[12,1,0,0,12]3\n[3]");
  EXPECT_TRUE(session->SettingsAsFound());
}

}  // namespace
