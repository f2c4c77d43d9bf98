// saisie_texte, the entry for text: every editing key on accented, wide and
// combining characters at a real terminal, the 254-byte limit, refused
// controls, both kinds of locale, the screen in tmux, lines from a pipe; and
// the histories: chosen per entry, saved and loaded back.
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/keyboard.h"
#include "testing/locale.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"
#include "testing/terminal_session.h"
#include "testing/tmux_screen.h"
#include "testing/value_text.h"
#include "toolkit/editor/editor.h"

namespace {

using tavorin::testing::ExitText;
using tavorin::testing::ErrnoName;

using tavorin::testing::KeyboardTest;
using tavorin::testing::TempDir;
using tavorin::testing::TerminalSession;
using tavorin::testing::TmuxScreen;

const std::string kLeft = "\x1b[D";
const std::string kRight = "\x1b[C";
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";
const std::string kUp = "\x1b[A";
const std::string kDelete = "\x1b[3~";
const std::string kBackspace = "\x7f";
const std::string kCtrlLeft = "\x1b[1;5D";
const std::string kCtrlRight = "\x1b[1;5C";
const std::string kAltLeft = "\x1b[1;3D";

// The line saisie_texte returns for `keys` typed at a terminal, in a UTF-8
// locale or the C locale; the history holds one line with controls in it.
std::string TextAtATerminal(bool utf8, const std::string& keys) {
  auto session = TerminalSession::Run([utf8] {
    if (utf8) {
      tavorin::testing::UseUtf8Locale();
    } else {
      setenv("LC_ALL", "C", 1);
    }
    ajout_historique("x\x01y\x7fz");
    char target[255];
    saisie_texte("> ", target);
    printf("[%s]", target);
    return 0;
  });
  if (session == nullptr || !session->WaitForRawMode() || !session->Send(keys + "\r")) {
    return "<setup>";
  }
  int status = session->Wait();
  if (status != 0) return "<" + ExitText(status) + ">";
  if (!session->SettingsAsFound()) return "<settings>";
  const std::string& out = session->output();
  size_t open = out.rfind('[');
  return open == std::string::npos ? "<no line>" : out.substr(open + 1, out.size() - open - 2);
}

struct TextCase {
  const char* name;
  std::string keys;
  std::string line;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

const std::string kEAcute = "\xc3\xa9";               // é, 2 bytes
const std::string kCombiningE = "e\xcc\x81";          // e + U+0301, one cluster
const std::string kWide = "\xe6\x97\xa5";             // 日, 3 bytes, 2 columns
const std::string kEmoji = "\xf0\x9f\x98\x80";        // 😀, 4 bytes
const std::string kFamily = "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9";  // man ZWJ woman

class Utf8Keys : public ::testing::TestWithParam<TextCase> {};

TEST_P(Utf8Keys, EditWholeCharacters) {
  EXPECT_EQ(TextAtATerminal(true, GetParam().keys), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Utf8Keys,
    ::testing::Values(
        TextCase{"StoredAsTyped", "Caf" + kEAcute + " " + kWide + kEmoji, "Caf" + kEAcute + " " +
                                                                              kWide + kEmoji},
        TextCase{"QuitLettersAreLetters", "quit Q", "quit Q"},
        TextCase{"LeftBackspaceOnAccented", kEAcute + "t" + kEAcute + kLeft + kBackspace,
                 kEAcute + kEAcute},
        TextCase{"LeftDeleteOnWide", kWide + "a" + kWide + kLeft + kLeft + kDelete,
                 kWide + kWide},
        TextCase{"BackspaceTakesTheCombiningMark", kCombiningE + kCombiningE + "X" + kLeft +
                                                       kLeft + kBackspace,
                 kCombiningE + "X"},
        TextCase{"RightStepsOverACluster", kCombiningE + "X" + kHome + kRight + "-",
                 kCombiningE + "-X"},
        TextCase{"DeleteTakesAnEmojiSequence", "a" + kFamily + "b" + kHome + kRight + kDelete,
                 "ab"},
        TextCase{"HomeAndEnd", "abc" + kHome + "X" + kEnd + "Y", "XabcY"},
        TextCase{"CtrlAAndCtrlE", kEAcute + "t" + kEAcute + "\x01" "1" "\x05" "2",
                 "1" + kEAcute + "t" + kEAcute + "2"},
        TextCase{"CtrlUDeletesToTheStart", "un deux" + kLeft + kLeft + "\x15", "ux"},
        TextCase{"CtrlKDeletesToTheEnd", "un deux" + kHome + kRight + "\x0b", "u"},
        TextCase{"CtrlWDeletesTheWordBefore", "un deux-trois" "\x17", "un deux-"},
        TextCase{"CtrlWSkipsBlanksFirst", kEAcute + "t" + kEAcute + " caf" + kEAcute + "  \x17",
                 kEAcute + "t" + kEAcute + " "},
        TextCase{"CtrlWOnWideLetters", "a " + kWide + kWide + "\x17", "a "},
        TextCase{"CtrlLeftToTheWordStart", "un d" + kEAcute + "j" + kCtrlLeft + "X",
                 "un Xd" + kEAcute + "j"},
        TextCase{"AltLeft", "un deux" + kAltLeft + "X", "un Xdeux"},
        TextCase{"AltB", "un deux trois\x1b" "b\x1b" "bX", "un Xdeux trois"},
        TextCase{"CtrlRightToTheWordEnd", "un deux" + kHome + kCtrlRight + "X", "unX deux"},
        TextCase{"AltF", "un deux" + kHome + "\x1b" "f\x1b" "fX", "un deuxX"},
        TextCase{"RefusedControls", "a\x03" "b\x04" "c\t" "d\x1b[2~" "e\xc2\x85" "f\xff" "g",
                 "abcdefg"},
        TextCase{"RecallKeepsWhatTheEntryAccepts", kUp, "xyz"},
        // The 254-byte limit, with a 2-, 3- and 4-byte character at the end.
        TextCase{"TwoBytesFit", std::string(252, 'a') + kEAcute + "z",
                 std::string(252, 'a') + kEAcute},
        TextCase{"TwoBytesDoNotFit", std::string(253, 'a') + kEAcute, std::string(253, 'a')},
        TextCase{"ThreeBytesFit", std::string(251, 'a') + kWide + "z",
                 std::string(251, 'a') + kWide},
        TextCase{"ThreeBytesDoNotFit", std::string(252, 'a') + kWide + "z",
                 std::string(252, 'a') + "z"},
        TextCase{"FourBytesFit", std::string(250, 'a') + kEmoji, std::string(250, 'a') + kEmoji},
        TextCase{"FourBytesDoNotFit", std::string(251, 'a') + kEmoji + "z",
                 std::string(251, 'a') + "z"}),
    [](const ::testing::TestParamInfo<TextCase>& param_info) {
      return std::string(param_info.param.name);
    });

class CLocaleKeys : public ::testing::TestWithParam<TextCase> {};

TEST_P(CLocaleKeys, TakeBytes) {
  EXPECT_EQ(TextAtATerminal(false, GetParam().keys), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CLocaleKeys,
    ::testing::Values(TextCase{"Latin1StoredAsTyped", "caf\xe9 \xa0\xff", "caf\xe9 \xa0\xff"},
                      TextCase{"C1AndControlsRefused", "a\x85" "b\x9f" "c\x01", "abc"},
                      TextCase{"BackspaceTakesOneByte", "ab\xc3\xa9" + kBackspace + kBackspace,
                               "ab"},
                      TextCase{"WordsOfLatin1Letters", "un \xe9t\xe9" "\x17", "un "},
                      TextCase{"FullLine", std::string(254, '\xe9') + "z",
                               std::string(254, '\xe9')}),
    [](const ::testing::TestParamInfo<TextCase>& param_info) {
      return std::string(param_info.param.name);
    });

// In tmux at width 20: a line of wide characters wraps where the terminal
// wraps it (a wide character that does not fit on the last column starts
// the next row), the cursor moves by whole characters, and a resize draws
// it again at the new width.
TEST(TextScreen, WideCharactersWrapAndFollowAResize) {
  auto screen = TmuxScreen::Start({TAVORIN_SCREEN_PROBE, "> ", "texte"}, 20, 10);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->WaitFor(">", 2, 0));
  ASSERT_TRUE(screen->WaitForRawMode());
  std::string wide;
  for (int i = 0; i < 9; ++i) wide += kWide;
  ASSERT_TRUE(screen->Type("a" + wide));
  const std::string eight = wide.substr(0, 8 * kWide.size());
  ASSERT_TRUE(screen->WaitFor("> a" + eight + "\n" + kWide, 2, 1));
  ASSERT_TRUE(screen->Type(kLeft + kLeft));
  ASSERT_TRUE(screen->WaitFor("> a" + eight + "\n" + kWide, 17, 0));
  ASSERT_TRUE(screen->Type(kBackspace));
  ASSERT_TRUE(screen->WaitFor("> a" + eight, 15, 0));
  // tmux keeps the cursor's row: the prompt's row goes, rewrapped, into its
  // scrollback, and stays there once.
  ASSERT_TRUE(screen->Resize(12));
  const std::string four = wide.substr(0, 4 * kWide.size());
  ASSERT_TRUE(screen->WaitFor(four, 4, 0));
  ASSERT_TRUE(screen->Type("\r"));
  const std::string five = wide.substr(0, 5 * kWide.size());
  const std::string three = wide.substr(0, 3 * kWide.size());
  ASSERT_TRUE(screen->WaitFor(four + "\n[a" + five + "\n" + three + "]\n>", 2, 3));
  EXPECT_EQ(screen->All().rows, "> a" + four + "\n" + four + "\n[a" + five + "\n" + three + "]\n>");
}

// --- Off a terminal ----------------------------------------------------------

struct PipeCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;  // one saisie_texte each
};

void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.name; }

class TextFromAPipe : public ::testing::TestWithParam<PipeCase> {};

// Each line is one entry; what the entry refuses is dropped; an over-long
// line is cut at 254 bytes and its rest does not reach the next entry; at
// end of input the entries return empty lines.
TEST_P(TextFromAPipe, ReadsOneLineEach) {
  const PipeCase& c = GetParam();
  auto result = tavorin::testing::RunChild(
      [&c] {
        tavorin::testing::UseUtf8Locale();
        for (size_t i = 0; i < c.lines.size(); ++i) {
          char target[255];
          saisie_texte("", target);
          printf("[%s]", target);
        }
        return 0;
      },
      c.input);
  std::string expected;
  for (const std::string& line : c.lines) expected += line + "\n[" + line + "]";
  EXPECT_EQ(ExitText(result.status), ExitText(0));
  EXPECT_EQ(result.out, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TextFromAPipe,
    ::testing::Values(
        PipeCase{"LineFeeds", "un\ndeux\n", {"un", "deux", ""}},
        PipeCase{"CrLf", "un\r\ndeux\r\n", {"un", "deux", ""}},
        PipeCase{"LastLineWithoutLineEnd", "un\ndeux", {"un", "deux", ""}},
        PipeCase{"NothingAtAll", "", {"", ""}},
        PipeCase{"ControlsAndInvalidBytesDropped", "a\tb\x1b[Ac\xff" "d\xc3(e\xc2\x85" "f\n",
                 {"ab[Acd(ef"}},
        PipeCase{"OverLongLine", std::string(300, 'a') + "\nsuite\n",
                 {std::string(254, 'a'), "suite"}},
        PipeCase{"CharacterThatDoesNotFit", std::string(253, 'a') + kEAcute + "zz\nsuite\n",
                 {std::string(253, 'a'), "suite"}},
        PipeCase{"FourBytesAtTheEnd", std::string(250, 'a') + kEmoji + "\n",
                 {std::string(250, 'a') + kEmoji}},
        PipeCase{"QIsALetter", "q\nQ\n", {"q", "Q"}}),
    [](const ::testing::TestParamInfo<PipeCase>& param_info) {
      return std::string(param_info.param.name);
    });

// The prompt is written through the accent hook, and the line read from a
// file is recorded in the active history.
TEST_F(KeyboardTest, TextFromAFileWritesThePromptAndRecordsTheLine) {
  Keys("caf\xe9\n\n");
  char target[255];
  Capture([&] { saisie_texte("Nom : ", target); });
  EXPECT_STREQ(target, "caf\xe9");
  EXPECT_STREQ(historique.ligne[0], "caf\xe9");
  Capture([&] { saisie_texte("", target); });
  EXPECT_STREQ(target, "");
  EXPECT_EQ(historique.index_ecriture, 1);
  EXPECT_EQ(written_, "Nom : caf\xe9\n\n");
}

// A line entry after one that ended on CR (CR LF split between the two): the
// LF belongs to the first line end.
TEST_F(KeyboardTest, TextAfterACrLineEnd) {
  Keys("12\r\nmot\n");
  EXPECT_EQ(Line(1), "12");
  char target[255];
  Capture([&] { saisie_texte("", target); });
  EXPECT_STREQ(target, "mot");
}

// --- Histories -----------------------------------------------------------------

// Two entries with histories of their own: each records into and recalls
// from its own, and the global history is left alone.
TEST_F(KeyboardTest, TwoHistoriesAreKeptApart) {
  Historique amounts = {};
  Historique names = {};
  ajout_historique("global");
  EXPECT_EQ(historique_choisit(&amounts), &historique);
  Keys("11\r22\r");
  EXPECT_EQ(Line(1), "11");
  EXPECT_EQ(Line(1), "22");
  EXPECT_EQ(historique_choisit(&names), &amounts);
  Keys("1\r" + kUp + kUp + "\r");
  EXPECT_EQ(Line(1), "1");
  EXPECT_EQ(Line(1), "1");
  EXPECT_EQ(historique_choisit(&amounts), &names);
  Keys(kUp + kUp + "\r");
  EXPECT_EQ(Line(1), "11");
  EXPECT_EQ(historique_choisit(nullptr), &amounts);
  Keys(kUp + "\r");
  EXPECT_EQ(Line(1), "global");
  EXPECT_STREQ(amounts.ligne[2], "11");
  EXPECT_STREQ(names.ligne[0], "1");
  EXPECT_STREQ(names.ligne[1], "1");
  EXPECT_STREQ(historique.ligne[1], "global");
  EXPECT_EQ(historique_choisit(nullptr), &historique);
}

// The history `h` holds after `lines` were recorded one by one into an
// empty one.
Historique Recorded(const std::vector<std::string>& lines) {
  Historique h = {};
  Historique* before = historique_choisit(&h);
  for (const std::string& line : lines) ajout_historique(line.c_str());
  historique_choisit(before);
  return h;
}

bool Same(const Historique& a, const Historique& b) {
  if (a.index_ecriture != b.index_ecriture || a.index_parcours != b.index_parcours) return false;
  for (int i = 0; i < 10; ++i) {
    if (std::string(a.ligne[i]) != b.ligne[i]) return false;
  }
  return true;
}

struct LoadCase {
  const char* name;
  std::string file;
  std::vector<std::string> lines;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class HistoryLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(HistoryLoad, KeepsTheLastTenLinesAsRecorded) {
  TempDir dir;
  std::string path = dir.Write("historique", GetParam().file);
  Historique h = Recorded({"ancienne"});
  ASSERT_EQ(historique_charge(&h, path.c_str()), 0) << ErrnoName(errno);
  EXPECT_TRUE(Same(h, Recorded(GetParam().lines)));
}

std::vector<std::string> Numbered(int from, int to) {
  std::vector<std::string> lines;
  for (int i = from; i <= to; ++i) lines.push_back("L" + std::to_string(i));
  return lines;
}

std::string FileOf(const std::vector<std::string>& lines, const std::string& end) {
  std::string file;
  for (const std::string& line : lines) file += line + end;
  return file;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HistoryLoad,
    ::testing::Values(
        LoadCase{"LineFeeds", "un\ndeux\n", {"un", "deux"}},
        LoadCase{"CrLf", "un\r\ndeux\r\n", {"un", "deux"}},
        LoadCase{"NoLastLineEnd", "un\ndeux", {"un", "deux"}},
        LoadCase{"EmptyFile", "", {}},
        LoadCase{"EmptyLinesSkipped", "\nun\n\r\n\ndeux\n", {"un", "deux"}},
        LoadCase{"LongestLineKept", std::string(254, 'x') + "\r\n",
                 {std::string(254, 'x')}},
        LoadCase{"LongerLinesSkipped",
                 "a\n" + std::string(255, 'x') + "\n" + std::string(70000, 'y') + "\r\nb\n",
                 {"a", "b"}},
        LoadCase{"NulSkipped", std::string("a\0b\nc\n", 6), {"c"}},
        // Recorded one by one, only the last ten stay in the ring.
        LoadCase{"LastTen", FileOf(Numbered(1, 12), "\n"), Numbered(1, 12)},
        LoadCase{"LastTenCrLf", FileOf(Numbered(1, 25), "\r\n"), Numbered(1, 25)}),
    [](const ::testing::TestParamInfo<LoadCase>& param_info) {
      return std::string(param_info.param.name);
    });

// A history that went round its ring is saved oldest first and loads back
// the same; a failing load leaves the history unchanged.
TEST(HistoryFile, SavesOldestFirstAndLoadsBackTheSame) {
  TempDir dir;
  std::string path = dir.path() + "/historique";
  Historique h = Recorded(Numbered(1, 13));
  ASSERT_EQ(historique_enregistre(&h, path.c_str()), 0) << ErrnoName(errno);
  EXPECT_EQ(tavorin::testing::ReadFile(path), FileOf(Numbered(4, 13), "\n"));
  Historique loaded = {};
  ASSERT_EQ(historique_charge(&loaded, path.c_str()), 0) << ErrnoName(errno);
  EXPECT_TRUE(Same(loaded, Recorded(Numbered(4, 13))));
  // Written again, the file keeps its mode.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  Historique empty = {};
  ASSERT_EQ(historique_enregistre(&empty, path.c_str()), 0) << ErrnoName(errno);
  EXPECT_EQ(tavorin::testing::ReadFile(path), "");
  struct stat written;
  ASSERT_EQ(stat(path.c_str(), &written), 0);
  EXPECT_EQ(written.st_mode & 07777, 0640u);
  // Missing file, bad arguments: -1, errno, nothing changed.
  Historique kept = h;
  errno = 0;
  EXPECT_EQ(historique_charge(&kept, (dir.path() + "/absent").c_str()), -1);
  EXPECT_EQ(ErrnoName(errno), "ENOENT");
  EXPECT_TRUE(Same(kept, h));
  errno = 0;
  EXPECT_EQ(historique_charge(&kept, nullptr), -1);
  EXPECT_EQ(ErrnoName(errno), "EINVAL");
  errno = 0;
  EXPECT_EQ(historique_enregistre(nullptr, path.c_str()), -1);
  EXPECT_EQ(ErrnoName(errno), "EINVAL");
  errno = 0;
  EXPECT_EQ(historique_charge(&kept, dir.path().c_str()), -1);  // a directory
  EXPECT_NE(errno, 0);
  EXPECT_TRUE(Same(kept, h));
}

// Saved into a directory the user cannot write: -1 and EACCES, and the file
// already there is left as it was. Run as an unprivileged user: root could
// write anyway.
TEST(HistoryFile, ReadOnlyDirectoryFailsAndKeepsTheFile) {
  TempDir dir;
  std::string inside = dir.path() + "/lecture_seule";
  ASSERT_EQ(mkdir(inside.c_str(), 0755), 0);
  std::string path = inside + "/historique";
  FILE* old = fopen(path.c_str(), "w");
  ASSERT_NE(old, nullptr);
  fputs("avant\n", old);
  fclose(old);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  ASSERT_EQ(chmod(inside.c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  auto session = tavorin::testing::PtySession::Run(
      [&path] {
        Historique h = {};
        Historique* before = historique_choisit(&h);
        ajout_historique("nouvelle");
        historique_choisit(before);
        errno = 0;
        int result = historique_enregistre(&h, path.c_str());
        printf("<%d %s>", result, errno == EACCES ? "EACCES" : "other");
        return 0;
      },
      tavorin::testing::PtyOptions().Unprivileged());
  ASSERT_NE(session, nullptr);
  int status = session->Wait();
  chmod(inside.c_str(), 0755);
  if (status == 125) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(status, 0);
  EXPECT_NE(session->output().find("<-1 EACCES>"), std::string::npos) << session->output();
  EXPECT_EQ(tavorin::testing::ReadFile(path), "avant\n");
}

}  // namespace
