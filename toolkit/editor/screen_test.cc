// What a person sees of nomajloc_invite: the screen of a real terminal
// emulator (tmux) at widths 20 and 40, after every key, on a resize and at
// the bottom of the screen; and the bytes it writes where they must be
// nomajloc's.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/keyboard.h"
#include "testing/pty_session.h"
#include "testing/terminal_session.h"
#include "testing/tmux_screen.h"
#include "testing/value_text.h"
#include "toolkit/editor/editor.h"

namespace {

using tavorin::testing::ExitText;

using tavorin::testing::KeyboardTest;
using tavorin::testing::PtySession;
using tavorin::testing::TmuxScreen;

const char kLeft[] = "\x1b[D";
const char kHome[] = "\x1b[H";
const char kEnd[] = "\x1b[F";
const char kUp[] = "\x1b[A";
const char kDown[] = "\x1b[B";
const char kDelete[] = "\x1b[3~";
const char kBackspace[] = "\x7f";

// Keys typed, then the screen's rows and the cursor expected.
struct Step {
  std::string keys;
  const char* rows;
  int x;
  int y;
};

// Types each step's keys once the entry reads keys, and checks the screen.
void Play(TmuxScreen& screen, const std::vector<Step>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    ASSERT_TRUE(screen.WaitForRawMode()) << "step " << i;
    ASSERT_TRUE(screen.Type(step.keys)) << "step " << i;
    ASSERT_TRUE(screen.WaitFor(step.rows, step.x, step.y)) << "step " << i;
  }
}

// At width 20, a prompt of 9 columns ("é" one of them) and a line over
// several rows: after every key the screen shows the prompt and the line as
// stored, the cursor on the character at the cursor position.
TEST(InviteScreen, ShowsTheLineTrueAfterEveryKeyAtWidth20) {
  auto screen = TmuxScreen::Start({TAVORIN_SCREEN_PROBE, "Entr\xe9" "e : ", "1"}, 20, 14);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->WaitFor("Entr\xc3\xa9" "e :", 9, 0));
  const std::vector<Step> steps = {
      {"7", "Entrée : 7", 10, 0},
      {"\r", "Entrée : 7\n[7]\nEntrée :", 9, 2},
      // A line that ends at the right margin: the cursor at the next row's start.
      {"12345678901", "Entrée : 7\n[7]\nEntrée : 12345678901", 0, 3},
      {"2", "Entrée : 7\n[7]\nEntrée : 12345678901\n2", 1, 3},
      {kLeft, "Entrée : 7\n[7]\nEntrée : 12345678901\n2", 0, 3},
      // Left across the row boundary.
      {kLeft, "Entrée : 7\n[7]\nEntrée : 12345678901\n2", 19, 2},
      // Insertion in the middle pushes the tail onto the next row.
      {"5", "Entrée : 7\n[7]\nEntrée : 12345678905\n12", 0, 3},
      // Backspace across the row boundary.
      {kBackspace, "Entrée : 7\n[7]\nEntrée : 12345678901\n2", 19, 2},
      // Delete in the middle: the line ends at the margin again.
      {kDelete, "Entrée : 7\n[7]\nEntrée : 12345678902", 19, 2},
      {kEnd, "Entrée : 7\n[7]\nEntrée : 12345678902", 0, 3},
      {kHome, "Entrée : 7\n[7]\nEntrée : 12345678902", 9, 2},
      {kEnd + std::string(25, '3'),
       "Entrée : 7\n[7]\nEntrée : 12345678902\n33333333333333333333\n33333", 5, 4},
      // Enter with the cursor at the start: the line end after the whole line.
      {kHome + std::string("\r"),
       "Entrée : 7\n[7]\nEntrée : 12345678902\n33333333333333333333\n33333\n"
       "[1234567890233333333\n33333333333333333]\nEntrée :",
       9, 7},
      // Recalling a longer line, then a shorter one: no row of the longer left.
      {kUp,
       "Entrée : 7\n[7]\nEntrée : 12345678902\n33333333333333333333\n33333\n"
       "[1234567890233333333\n33333333333333333]\nEntrée : 12345678902\n"
       "33333333333333333333\n33333",
       5, 9},
      {kUp,
       "Entrée : 7\n[7]\nEntrée : 12345678902\n33333333333333333333\n33333\n"
       "[1234567890233333333\n33333333333333333]\nEntrée : 7",
       10, 7},
      {kDown,
       "Entrée : 7\n[7]\nEntrée : 12345678902\n33333333333333333333\n33333\n"
       "[1234567890233333333\n33333333333333333]\nEntrée : 12345678902\n"
       "33333333333333333333\n33333",
       5, 9},
  };
  Play(*screen, steps);
}

// A line that reaches the bottom of the screen scrolls it, at the margin
// too, and the editing goes on over the scrolled rows; Enter from the
// line's start puts the next output below its last row.
TEST(InviteScreen, ScrollsAtTheBottomOfTheScreen) {
  auto screen = TmuxScreen::Start({TAVORIN_SCREEN_PROBE, "> ", "1"}, 20, 5);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->WaitFor(">", 2, 0));
  const std::vector<Step> steps = {
      {"1\r", "> 1\n[1]\n>", 2, 2},
      {"\r", "> 1\n[1]\n>\n[]\n>", 2, 4},
      {"123456789012345678", "[1]\n>\n[]\n> 123456789012345678", 0, 4},
      {"90", "[1]\n>\n[]\n> 123456789012345678\n90", 2, 4},
      {kHome, "[1]\n>\n[]\n> 123456789012345678\n90", 2, 3},
      {"0", "[1]\n>\n[]\n> 012345678901234567\n890", 3, 3},
      {kBackspace, "[1]\n>\n[]\n> 123456789012345678\n90", 2, 3},
      {kEnd + std::string("123456789012345678"),
       ">\n[]\n> 123456789012345678\n90123456789012345678", 0, 4},
      {kHome + std::string("\r"),
       "> 123456789012345678\n90123456789012345678\n[1234567890123456789\n"
       "0123456789012345678]\n>",
       2, 4},
  };
  Play(*screen, steps);
}

// At width 40, the line of 51 characters of a user's first try; a resize to
// 20 and back draws it again at each width, the editing goes on, and the
// program's own SIGWINCH handler ran for each resize, with the terminal in
// its usual settings.
TEST(InviteScreen, DrawsTheLineAgainOnAResize) {
  auto screen = TmuxScreen::Start({TAVORIN_SCREEN_PROBE, "> ", "1", "winch"}, 40, 10);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->WaitFor(">", 2, 0));
  const std::string fifty = "12345678901234567890123456789012345678901234567890";
  Play(*screen, {{fifty + kHome + "0",
                  "> 01234567890123456789012345678901234567\n8901234567890", 3, 0}});
  ASSERT_TRUE(screen->Resize(20));
  ASSERT_TRUE(screen->WaitFor("> 012345678901234567\n89012345678901234567\n8901234567890", 3, 0));
  Play(*screen, {{kBackspace, "> 123456789012345678\n90123456789012345678\n901234567890", 2, 0}});
  ASSERT_TRUE(screen->Resize(40));
  ASSERT_TRUE(screen->WaitFor("> 12345678901234567890123456789012345678\n901234567890", 2, 0));
  Play(*screen, {{"\r",
                  "> 12345678901234567890123456789012345678\n901234567890\n"
                  "[123456789012345678901234567890123456789\n01234567890] (2/2)\n"
                  ">",
                  2, 4}});
}

// A resize while a key is half read (a lone Escape waits for its command
// byte) keeps the key whole: ESC, the resize, then D is left, on the rows of
// the new width. tmux keeps the cursor's row and moves the prompt's row,
// rewrapped, into its scrollback: it stays there, once, and the editing
// goes on on the rows below it.
TEST(InviteScreen, DrawsAResizeInsideAKeyBeforeTheKey) {
  auto screen = TmuxScreen::Start({TAVORIN_SCREEN_PROBE, "> ", "1", "winch"}, 40, 10);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->WaitFor(">", 2, 0));
  const std::string fifty = "12345678901234567890123456789012345678901234567890";
  Play(*screen, {{fifty + "\x1b",
                  "> 12345678901234567890123456789012345678\n901234567890", 12, 1}});
  ASSERT_TRUE(screen->Resize(20));
  // Nothing is drawn until the key ends.
  ASSERT_TRUE(screen->WaitFor("90123456789012345678\n901234567890", 12, 1));
  Play(*screen, {{"D", "90123456789012345678\n901234567890", 11, 1},
                 {std::string(kLeft) + kLeft, "90123456789012345678\n901234567890", 9, 1},
                 {[] {
                    std::string twelve_left;
                    for (int i = 0; i < 12; ++i) twelve_left += kLeft;
                    return twelve_left + kBackspace;
                  }(),
                  "90123456789012346789\n01234567890", 16, 0}});
  EXPECT_EQ(screen->All().rows, "> 123456789012345678\n90123456789012346789\n01234567890");
}

// While the prompt and the line fit on one row, each key writes exactly
// what nomajloc writes. A terminal that reports no size is 80 columns wide:
// the line of 78 characters after "> " still fits, the 79th does not.
TEST(InviteScreen, WritesNomajlocsBytesWhileTheLineFitsOnARow) {
  auto session = PtySession::Run([] {
    char line[255];
    nomajloc_invite("> ", line, 1);
    nomajloc_invite("> ", line, 1);
    return 0;
  });
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->WaitFor("> "));
  ASSERT_TRUE(tavorin::testing::WaitForRawMode(session->master()));
  // The worked example: 1234, left twice, 9; Backspace; Delete; recall.
  ASSERT_TRUE(session->Send("1234\x1b[D\x1b[D" "9\x7f\x1b[3~\r"));
  ASSERT_TRUE(session->WaitFor("> 1234\b\b" "334\b\b\b9" "\b34 \b\b\b" "4 \b\b\n"));
  const std::string fits(77, '5');
  ASSERT_TRUE(session->WaitFor("> ", 10000, session->output().size() - 2));
  size_t start = session->output().size();
  ASSERT_TRUE(tavorin::testing::WaitForRawMode(session->master()));
  ASSERT_TRUE(session->Send(fits + "6\r"));
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
  // The 77 fives as typed; the 6 ends the line at the right margin: the
  // prompt and the line are drawn again from the row's start, a space takes
  // the cursor to the next row, CR back, the rest of the screen erased; and
  // Enter finds the cursor already below the line.
  EXPECT_EQ(session->output().substr(start), fits + "\r> " + fits + "6 \r\x1b[J\r");
}

// Standard output that is not a terminal: the prompt, then exactly the
// bytes and the line of nomajloc, whatever the line's length.
TEST_F(KeyboardTest, InviteWithoutATerminalIsNomajloc) {
  const std::string keys =
      std::string(300, '7') + "\x1b[H" "12\x1b[D\x7f\x1b[3~\r" + "9\x1b[A\x1b[A\x1b[B\r";
  Keys(keys);
  std::string first = Line(4);
  std::string second = Line(4);
  std::string plain = written_;
  written_.clear();
  init_historique_saisie();
  Keys(keys);
  char target[255];
  Capture([&] { nomajloc_invite("Entr\xe9" "e : ", target, 4); });
  EXPECT_EQ(first, target);
  Capture([&] { nomajloc_invite("", target, 4); });
  EXPECT_EQ(second, target);
  EXPECT_EQ(written_, "Entr\xe9" "e : " + plain);
}

}  // namespace
