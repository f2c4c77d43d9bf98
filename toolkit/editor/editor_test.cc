#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <termios.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <ostream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/keyboard.h"
#include "testing/locale.h"
#include "testing/pty_session.h"
#include "testing/terminal_session.h"
#include "testing/value_text.h"
#include "toolkit/editor/editor.h"

namespace {

using tavorin::testing::ExitText;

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
        // Refused everywhere (a line feed at a terminal: EscapeSequences/LineFeed).
        KeyRow{"Tab", "\t", "~~~~~~"},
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
                      EndCase{"InsideModifiers", "1\x1b[1;5", "1"},
                      EndCase{"InsideIntermediates", "1\x1b[2 ", "1"},
                      EndCase{"AfterSs3", "1\x1bO", "1"},
                      EndCase{"InsideConsoleF1", "1\x1b[[", "1"}),
    [](const ::testing::TestParamInfo<EndCase>& param_info) { return param_info.param.name; });

// In a UTF-8 locale, end of input inside a character ends the entry too,
// with the line typed before it.
TEST(EndOfInputInUtf8, InsideACharacterEndsTheEntry) {
  for (const char* keys : {"12\xc3", "12\xe2\x82", "12\xf0\x9f\x98", "12\x1b[1;"}) {
    auto result = tavorin::testing::RunChild(
        [] {
          tavorin::testing::UseUtf8Locale();
          char target[255];
          nomajloc(target, 1);
          printf("[%s,%d]", target, feof(stdin) != 0);
          return 0;
        },
        keys);
    EXPECT_EQ(ExitText(result.status), ExitText(0)) << keys;
    EXPECT_EQ(result.out, "12\n[12,1]") << keys;
  }
}

// --- Lines from a file or a pipe --------------------------------------------

struct FileCase {
  const char* name;
  std::string keys;
  std::vector<std::string> lines;  // One entry each, the last at end of input.
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class LinesFromAFile : public KeyboardTest, public ::testing::WithParamInterface<FileCase> {};

// Standard input that is not a terminal ends a line at LF as at CR, and a CR
// LF pair is one line end: an LF counts only when no CR came just before it.
TEST_P(LinesFromAFile, EndAtEachLineEnd) {
  Keys(GetParam().keys);
  std::string expected_written;
  for (const std::string& line : GetParam().lines) {
    EXPECT_EQ(Line(4), line);
    expected_written += line + "\n";
  }
  EXPECT_TRUE(feof(stdin));
  EXPECT_EQ(written_, expected_written);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, LinesFromAFile,
    ::testing::Values(FileCase{"Lf", "1+1\n2+2\n", {"1+1", "2+2", ""}},
                      FileCase{"CrLf", "1+1\r\n2+2\r\n", {"1+1", "2+2", ""}},
                      FileCase{"Cr", "1+1\r2+2\r", {"1+1", "2+2", ""}},
                      FileCase{"LastLineWithoutEnd", "1+1\n2+2", {"1+1", "2+2"}},
                      // An empty line between: LF LF, CR CR LF, LF CR.
                      FileCase{"EmptyLines", "1\n\n2\r\r\n3\n\r4",
                               {"1", "", "2", "", "3", "", "4"}},
                      // Only the LF right after the CR belongs to its line end.
                      FileCase{"CrLfLf", "1\r\n\n2", {"1", "", "2"}},
                      // The LF after a prefix byte is the key after it, as 13 is.
                      FileCase{"LfAfterAPrefix", "1\xc3\n2\n", {"12", ""}}),
    [](const ::testing::TestParamInfo<FileCase>& param_info) { return param_info.param.name; });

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
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
  EXPECT_EQ(session->output(), expected + "\n[99]");
  EXPECT_TRUE(session->SettingsAsFound());
}

// --- Whole keys at a terminal ----------------------------------------------

struct TerminalKeyCase {
  const char* name;
  std::vector<const char*> history;  // Recorded before the entry, oldest first.
  std::string keys;                  // Enter included.
  std::string written;               // Before the final line feed.
  std::string line;
};

void PrintTo(const TerminalKeyCase& c, std::ostream* os) { *os << c.name; }

// One entry in profile 4 on a real terminal, in the C or a UTF-8 locale: the
// keys are typed at once when it waits in raw mode; returns what the child
// wrote (the echo, the line feed, then the line in brackets), or how it
// ended ("<exit 1>", "<SIGSEGV>") when it did not end well.
std::string EntryAtATerminal(bool utf8, const std::vector<const char*>& history,
                             const std::string& keys) {
  auto session = TerminalSession::Run([utf8, &history] {
    if (utf8) {
      tavorin::testing::UseUtf8Locale();
    } else {
      setenv("LC_ALL", "C", 1);
    }
    init_historique_saisie();
    for (const char* line : history) ajout_historique(line);
    char target[255];
    nomajloc(target, 4);
    printf("[%s]", target);
    return 0;
  });
  if (session == nullptr || !session->WaitForRawMode() || !session->Send(keys)) return "<setup>";
  int status = session->Wait();
  if (status != 0) return "<" + ExitText(status) + ">";
  if (!session->SettingsAsFound()) return "<settings>";
  return session->output();
}

const std::string kCtrlLeft = "\x1b[1;5D";
const std::string kF5 = "\x1b[15~";

class EscapeSequences : public ::testing::TestWithParam<TerminalKeyCase> {};

// Each sequence is read to its last byte and acted on as a whole: none of its
// bytes reaches the key table, whatever the locale.
TEST_P(EscapeSequences, ActAsOneKey) {
  const TerminalKeyCase& c = GetParam();
  std::string expected = c.written + "\n[" + c.line + "]";
  EXPECT_EQ(EntryAtATerminal(false, c.history, c.keys), expected);
}

// A case with no history: the keys, what the editor writes, the line.
TerminalKeyCase Typed(const char* name, const std::string& keys, const char* written,
                      const char* line) {
  TerminalKeyCase c;
  c.name = name;
  c.keys = keys;
  c.written = written;
  c.line = line;
  return c;
}

// "12", then the key at the end of the line, then "3": the cursor keys.
TerminalKeyCase Left(const char* name, const std::string& key) {
  return Typed(name, "12" + key + "3\r", "12\b22\b\b3", "132");
}
TerminalKeyCase Right(const char* name, const std::string& key) {
  return Typed(name, "12" + kHome + key + "3\r", "12\b\b122\b\b3", "132");
}
TerminalKeyCase Home(const char* name, const std::string& key) {
  return Typed(name, "12" + key + "3\r", "12\b\b112\b\b\b3", "312");
}
TerminalKeyCase End(const char* name, const std::string& key) {
  return Typed(name, "12" + kHome + key + "3\r", "12\b\b123", "123");
}
TerminalKeyCase Del(const char* name, const std::string& key) {
  return Typed(name, "12" + kHome + key + "\r", "12\b\b2 \b\b", "2");
}
// A key of no effect between "12" and "3": the line is 123, nothing else.
TerminalKeyCase Nothing(const char* name, const std::string& key) {
  return Typed(name, "12" + key + "3\r", "123", "123");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EscapeSequences,
    ::testing::Values(
        Left("Left", kLeft), Left("CtrlLeft", kCtrlLeft), Left("ShiftLeft", "\x1b[1;2D"),
        Left("AltLeft", "\x1b[1;3D"), Left("Ss3Left", "\x1bOD"),
        Right("CtrlRight", "\x1b[1;5C"), Right("Ss3Right", "\x1bOC"),
        Home("Home", kHome), Home("HomeOne", "\x1b[1~"), Home("HomeSeven", "\x1b[7~"),
        Home("CtrlHome", "\x1b[1;5H"), Home("ShiftHomeOne", "\x1b[1;2~"),
        Home("Ss3Home", "\x1bOH"),
        End("End", kEnd), End("EndFour", "\x1b[4~"), End("EndEight", "\x1b[8~"),
        End("CtrlEnd", "\x1b[1;5F"), End("Ss3End", "\x1bOF"),
        Del("Delete", kDelete), Del("CtrlDelete", "\x1b[3;5~"),
        TerminalKeyCase{"Ss3Up", {"99"}, "12\x1bOA\r", "12\b\b  \b\b99", "99"},
        TerminalKeyCase{"CtrlUp", {"99"}, "12\x1b[1;5A\r", "12\b\b  \b\b99", "99"},
        TerminalKeyCase{"Ss3Down", {"11", "22"}, kUp + kUp + "\x1bOB\r",
                        "22\b\b  \b\b11\b\b  \b\b22", "22"},
        TerminalKeyCase{"PageKeysWithModifiers", {"11", "22", "33"},
                        "\x1b[5;5~\x1b[6;2~\r", "11\b\b  \b\b33", "33"},
        Nothing("F1", "\x1bOP"), Nothing("F2", "\x1bOQ"), Nothing("F3", "\x1bOR"),
        Nothing("F4", "\x1bOS"), Nothing("RxvtF1", "\x1b[11~"), Nothing("RxvtF4", "\x1b[14~"),
        Nothing("F5", kF5), Nothing("F6", "\x1b[17~"), Nothing("F7", "\x1b[18~"),
        Nothing("F8", "\x1b[19~"), Nothing("F9", "\x1b[20~"), Nothing("F10", "\x1b[21~"),
        Nothing("F11", "\x1b[23~"), Nothing("F12", "\x1b[24~"),
        Nothing("ShiftF1", "\x1b[1;2P"), Nothing("CtrlF5", "\x1b[15;5~"),
        Nothing("ConsoleF1", "\x1b[[A"), Nothing("ConsoleF5", "\x1b[[E"),
        Nothing("Insert", "\x1b[2~"), Nothing("Intermediates", "\x1b[5$~"),
        Nothing("IntermediatesThenLetter", "\x1b[2 D"), Nothing("PrivateParameter", "\x1b[?5~"),
        // A byte no sequence holds there ends it and is a key of its own.
        TerminalKeyCase{"ControlByteInside", {}, "12\x1b[\r", "12", "12"},
        TerminalKeyCase{"ParameterAfterIntermediate", {}, "12\x1b[3$3\r", "123", "123"},
        TerminalKeyCase{"Ss3ThenEnter", {}, "12\x1bO\r", "12", "12"},
        // As reported: 12, Ctrl-Left, F5, Shift-Left, Alt-Left once gave
        // 12.55.2.3 in this profile.
        TerminalKeyCase{"Reported", {}, "12" + kCtrlLeft + kF5 + "\x1b[1;2D\x1b[1;3D\r",
                        "12\b\b", "12"},
        // Escape followed by another byte is as it always was: that byte is
        // the command, ESC A the up arrow, ESC 5 page up.
        TerminalKeyCase{"EscapeA", {"55"}, "\x1b" "A\r", "55", "55"},
        TerminalKeyCase{"EscapeFive", {"55", "66"}, "\x1b" "5\r", "55", "55"},
        TerminalKeyCase{"EscapeThenEnter", {}, "1\x1b\r2\r", "12", "12"},
        // At a terminal a line feed is a refused key, not Enter.
        TerminalKeyCase{"LineFeed", {}, "1\n2\r", "12", "12"}),
    [](const ::testing::TestParamInfo<TerminalKeyCase>& param_info) {
      return param_info.param.name;
    });

struct CharacterCase {
  const char* name;
  std::string bytes;  // Typed between 1 and 2.
  const char* utf8;   // The line in a UTF-8 locale,
  const char* c;      // and in the C locale, where the bytes are taken one
                      // by one after a 0xC2 or 0xC3 prefix.
  const char* written = nullptr;  // The echo in both, when it is not the line.
};

void PrintTo(const CharacterCase& c, std::ostream* os) { *os << c.name; }

class Characters : public ::testing::TestWithParam<CharacterCase> {};

// In a UTF-8 locale a character is one key: the table's characters keep their
// rows, every other one does nothing, whole. In the C locale the program
// cannot know what the terminal sends, and the bytes are looked up one by
// one as they always were.
TEST_P(Characters, AreOneKeyInUtf8AndBytesInC) {
  const CharacterCase& c = GetParam();
  std::string keys = "1" + c.bytes + "2\r";
  auto shown = [&c](const char* line) {
    return std::string(c.written != nullptr ? c.written : line) + "\n[" + line + "]";
  };
  EXPECT_EQ(EntryAtATerminal(true, {}, keys), shown(c.utf8));
  EXPECT_EQ(EntryAtATerminal(false, {}, keys), shown(c.c));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Characters,
    ::testing::Values(
        // The table's characters.
        CharacterCase{"EAcute", "\xc3\xa9", "122", "122"},
        CharacterCase{"EGrave", "\xc3\xa8", "172", "172"},
        CharacterCase{"CCedilla", "\xc3\xa7", "192", "192"},
        CharacterCase{"AGrave", "\xc3\xa0", "102", "102"},
        CharacterCase{"Section", "\xc2\xa7", "1!2", "1!2"},
        CharacterCase{"Degree", "\xc2\xb0", "1)2", "1)2"},
        CharacterCase{"Micro", "\xc2\xb5", "1*2", "1*2"},
        // Two bytes whose second is a row of the table.
        CharacterCase{"Copyright", "\xc2\xa9", "12", "122"},
        CharacterCase{"Omega", "\xce\xa9", "12", "122"},
        CharacterCase{"Sha", "\xd0\xa8", "12", "172"},
        CharacterCase{"ITilde", "\xc4\xa9", "12", "122"},
        CharacterCase{"UpperAGrave", "\xc3\x80", "12", "12"},
        // Three and four bytes.
        CharacterCase{"Euro", "\xe2\x82\xac", "12", "12"},
        CharacterCase{"Ellipsis", "\xe2\x80\xa6", "12", "1!2"},
        CharacterCase{"PerMille", "\xe2\x80\xb0", "12", "1)2"},
        CharacterCase{"Emoji", "\xf0\x9f\x98\x80", "12", "12"},
        CharacterCase{"Flamingo", "\xf0\x9f\xa6\xa9", "12", "1!22"},
        // As reported: a paste of Ω Ш Ч Р … ‰ ĩ once gave 2790!)2.
        CharacterCase{"ReportedPaste",
                      "\xce\xa9 \xd0\xa8 \xd0\xa7 \xd0\xa0 \xe2\x80\xa6 \xe2\x80\xb0 \xc4\xa9",
                      "12", "12790!)22"},
        // Stray continuation bytes, invalid and unfinished characters: a byte
        // that cannot continue a character is a key of its own.
        CharacterCase{"StrayContinuation", "\xa9", "12", "122"},
        CharacterCase{"TwoStrays", "\xa9\xb5", "12", "12*2"},
        CharacterCase{"OverlongLead", "\xc0\xa9", "12", "122"},
        CharacterCase{"Surrogate", "\xed\xa0\x80", "12", "102"},
        CharacterCase{"BeyondUnicode", "\xf5\x80\x80\x80", "12", "12"},
        CharacterCase{"LeadThenDigit", "\xc3" "5", "152", "152"},
        CharacterCase{"TwoOfThreeThenDigit", "\xe2\x82" "5", "152", "152"},
        CharacterCase{"LeadThenLeftArrow", "\xc3\x1b[D", "21", "21", "1\b11\b\b2"}),
    [](const ::testing::TestParamInfo<CharacterCase>& param_info) {
      return param_info.param.name;
    });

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
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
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
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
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
// the shell gets it as it was; on SIGCONT it is raw again, the line typed
// so far is kept and written again from where the cursor stands (the
// shell's own messages may have covered it).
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
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
  EXPECT_EQ(session->output().substr(from), "12<stopped>123\n[123]<end 0>");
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

// --- Signals while an entry waits --------------------------------------------

volatile sig_atomic_t handled = 0;
// Notes the signal, and writes '!' when it finds the terminal in its usual
// (canonical) mode, '?' when it finds it raw.
extern "C" void note_and_check_terminal(int sig) {
  handled = sig;
  struct termios now;
  bool usual = tcgetattr(0, &now) == 0 && (now.c_lflag & ICANON) != 0;
  if (write(1, usual ? "!" : "?", 1) != 1) handled = -1;
}

// Types `keys` into an entry and returns once their echo is on the screen
// and the entry waits for the next key: a signal sent then finds it in its
// read, not between an echo and that wait.
bool TypedAndWaiting(TerminalSession& session, const std::string& keys) {
  return session.WaitForRawMode() && session.Send(keys) && session.WaitFor(keys) &&
         session.WaitUntilReadingInput();
}

enum class Disposition { kDefault, kIgnored, kHandler };

struct SignalCase {
  const char* name;
  int sig;
  Disposition disposition;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalWhileAnEntryWaits : public ::testing::TestWithParam<SignalCase> {};

// Every signal whose default action ends the process, sent while the editor
// waits for a key with "12" typed: the process dies by that very signal (a
// core dump would come too; the limit of 0 only keeps the file away) with
// the terminal as found. A program's handler runs with the terminal as
// found and the entry goes on; an ignored signal does nothing.
TEST_P(SignalWhileAnEntryWaits, EndsTheProcessWithTheTerminalAsFound) {
  const SignalCase& c = GetParam();
  auto session = TerminalSession::Run([&c] {
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    struct sigaction own = {};
    own.sa_flags = SA_RESTART;
    own.sa_handler = c.disposition == Disposition::kIgnored   ? SIG_IGN
                     : c.disposition == Disposition::kHandler ? note_and_check_terminal
                                                              : SIG_DFL;
    sigaction(c.sig, &own, nullptr);
    char target[255];
    nomajloc(target, 1);
    printf("[%s,%d]", target, static_cast<int>(handled));
    return 0;
  });
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(TypedAndWaiting(*session, "12"));
  ASSERT_EQ(kill(session->pid(), c.sig), 0);
  if (c.disposition == Disposition::kDefault) {
    EXPECT_EQ(ExitText(session->Wait()), ExitText(128 + c.sig));
    EXPECT_EQ(session->output(), "12");
  } else {
    if (c.disposition == Disposition::kHandler) {
      ASSERT_TRUE(session->WaitFor("12!"));
    }
    ASSERT_TRUE(session->WaitUntilReadingInput());
    ASSERT_TRUE(session->WaitForRawMode());
    ASSERT_TRUE(session->Send("3\r"));
    EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
    bool handler = c.disposition == Disposition::kHandler;
    EXPECT_EQ(session->output(), std::string(handler ? "12!" : "12") + "3\n[123," +
                                     std::to_string(handler ? c.sig : 0) + "]");
  }
  EXPECT_TRUE(session->SettingsAsFound());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalWhileAnEntryWaits,
    ::testing::Values(
        SignalCase{"ALRM", SIGALRM, Disposition::kDefault},
        SignalCase{"USR1", SIGUSR1, Disposition::kDefault},
        SignalCase{"USR2", SIGUSR2, Disposition::kDefault},
        SignalCase{"PIPE", SIGPIPE, Disposition::kDefault},
        SignalCase{"VTALRM", SIGVTALRM, Disposition::kDefault},
        SignalCase{"PROF", SIGPROF, Disposition::kDefault},
        SignalCase{"XCPU", SIGXCPU, Disposition::kDefault},
        SignalCase{"XFSZ", SIGXFSZ, Disposition::kDefault},
        SignalCase{"IO", SIGIO, Disposition::kDefault},
        SignalCase{"PWR", SIGPWR, Disposition::kDefault},
        SignalCase{"SYS", SIGSYS, Disposition::kDefault},
        SignalCase{"STKFLT", SIGSTKFLT, Disposition::kDefault},
        SignalCase{"RTMIN", SIGRTMIN, Disposition::kDefault},
        SignalCase{"RTMIN5", SIGRTMIN + 5, Disposition::kDefault},
        SignalCase{"RTMAX", SIGRTMAX, Disposition::kDefault},
        SignalCase{"ABRT", SIGABRT, Disposition::kDefault},
        SignalCase{"SEGV", SIGSEGV, Disposition::kDefault},
        SignalCase{"BUS", SIGBUS, Disposition::kDefault},
        SignalCase{"FPE", SIGFPE, Disposition::kDefault},
        SignalCase{"ILL", SIGILL, Disposition::kDefault},
        SignalCase{"TRAP", SIGTRAP, Disposition::kDefault},
        SignalCase{"TERM", SIGTERM, Disposition::kDefault},
        SignalCase{"HUP", SIGHUP, Disposition::kDefault},
        SignalCase{"INT", SIGINT, Disposition::kDefault},
        SignalCase{"QUIT", SIGQUIT, Disposition::kDefault},
        SignalCase{"USR1Ignored", SIGUSR1, Disposition::kIgnored},
        SignalCase{"RTMAXIgnored", SIGRTMAX, Disposition::kIgnored},
        SignalCase{"ALRMHandled", SIGALRM, Disposition::kHandler},
        SignalCase{"SEGVHandled", SIGSEGV, Disposition::kHandler}),
    [](const ::testing::TestParamInfo<SignalCase>& param_info) { return param_info.param.name; });

// A caller's idle timeout, as programs write it: alarm() before the entry,
// nothing typed, the default action. The process ends by SIGALRM and the
// shell gets its terminal back as it was.
TEST(SignalWhileAnEntryWaits, AlarmOfTheProgramItself) {
  auto session = TerminalSession::Run([] {
    signal(SIGALRM, SIG_DFL);
    alarm(1);
    char target[255];
    nomajloc(target, 1);
    return 0;
  });
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(ExitText(session->Wait()), ExitText(128 + SIGALRM));
  EXPECT_TRUE(session->SettingsAsFound());
}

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
  ASSERT_TRUE(TypedAndWaiting(*session, "12"));
  kill(session->pid(), SIGINT);
  ASSERT_TRUE(session->WaitFor("12\n[12,1,0,0,12]")) << session->output();
  ASSERT_TRUE(session->WaitForRawMode());
  ASSERT_TRUE(session->Send("3\r"));
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
  EXPECT_EQ(session->output(), "12\n[12,1,0,0,12]3\n[3]");
  EXPECT_TRUE(session->SettingsAsFound());
}

}  // namespace
