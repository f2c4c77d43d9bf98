// What a person sees of an entry across resizes and a stop: in tmux (which
// wraps its rows again) and in a terminal that cuts them (as xterm does),
// both answering where their cursor stands; in one that does not answer;
// the keys typed while the answer is awaited; Ctrl-Z and fg in a shell.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/cutting_screen.h"
#include "testing/deadline.h"
#include "testing/pty_session.h"
#include "testing/terminal_session.h"
#include "testing/tmux_screen.h"
#include "testing/value_text.h"
#include "toolkit/editor/editor.h"

namespace {

using tavorin::testing::ExitText;

using tavorin::testing::CuttingScreen;
using tavorin::testing::PtySession;
using tavorin::testing::TmuxScreen;

// `text` cut into rows of `width` columns (ASCII), joined by line feeds.
std::string Rows(const std::string& text, int width) {
  std::string rows;
  for (size_t i = 0; i < text.size(); i += static_cast<size_t>(width)) {
    if (i > 0) rows += "\n";
    rows += text.substr(i, static_cast<size_t>(width));
  }
  return rows;
}

std::string Digits(int n) {
  std::string digits;
  for (int i = 0; i < n; ++i) digits += static_cast<char>('0' + (i + 1) % 10);
  return digits;
}

// An entry of `digits` digits after "> " at `width`, below an answered
// entry whose rows must survive: the window narrowed to `narrow`, widened
// back, and the line entered.
struct ResizeCase {
  const char* name;
  int digits;
  int width;
  int narrow;
};

void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

const ResizeCase kResizeCases[] = {
    {"ThreeRows", 100, 40, 20},
    {"FiveRows", 180, 40, 30},
    {"ThreeRowsToSeven", 100, 40, 16},
};

extern "C" void NoteSignal(int) {}

constexpr int kNoHandler = -1;

// nomajloc_invite("> ", ...) in profile 1 on a terminal, with "12" typed and
// shown; the child then prints the line as [line]. Unless `handler_flags` is
// kNoHandler, a SIGUSR1 handler with those flags is installed first. Null
// when a step fails.
std::unique_ptr<PtySession> InviteWith12Typed(int handler_flags) {
  auto session = PtySession::Run([handler_flags] {
    if (handler_flags != kNoHandler) {
      struct sigaction action = {};
      action.sa_handler = NoteSignal;
      action.sa_flags = handler_flags;
      sigaction(SIGUSR1, &action, nullptr);
    }
    char line[255];
    nomajloc_invite("> ", line, 1);
    printf("[%s]", line);
    return 0;
  });
  if (session == nullptr || !session->WaitFor("> ") ||
      !tavorin::testing::WaitForRawMode(session->master()) || !session->Send("12") ||
      !session->WaitFor("12")) {
    return nullptr;
  }
  return session;
}

// A handler of the program interrupts nomajloc_invite's wait for a key as it
// interrupts nomajloc's: without SA_RESTART the entry ends at once with the
// line typed so far (also when it ran while a key was handled), with
// SA_RESTART it goes on.
struct HandlerCase {
  const char* name;
  int flags;
  const char* line;
};

void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.name; }

class InviteInterrupted : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(InviteInterrupted, EndsTheEntryOnlyWithoutRestart) {
  int flags = GetParam().flags;
  auto session = InviteWith12Typed(flags);
  ASSERT_NE(session, nullptr);
  kill(session->pid(), SIGUSR1);
  if (flags != 0) {
    ASSERT_TRUE(tavorin::testing::WaitForRawMode(session->master()));
    ASSERT_TRUE(session->Send("3\r"));
  }
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
  EXPECT_NE(session->output().find(GetParam().line), std::string::npos) << session->output();
}

INSTANTIATE_TEST_SUITE_P(Handlers, InviteInterrupted,
                         ::testing::Values(HandlerCase{"WithoutRestart", 0, "[12]"},
                                           HandlerCase{"WithRestart", SA_RESTART, "[123]"}),
                         [](const ::testing::TestParamInfo<HandlerCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Polls the screen, its scrollback included, until `good` holds for what it
// shows, or 10 s pass.
template <typename Screen, typename Good>
::testing::AssertionResult WaitUntil(Screen& screen, Good good) {
  tavorin::testing::Clock::time_point deadline = tavorin::testing::DeadlineIn(10000);
  tavorin::testing::Shown shown;
  for (;;) {
    shown = screen.All();
    if (good(shown)) return ::testing::AssertionSuccess();
    if (tavorin::testing::Clock::now() >= deadline) break;
    poll(nullptr, 0, 5);
  }
  return ::testing::AssertionFailure() << "the screen shows:\n" << shown.rows << "\ncursor at ("
                                       << shown.x << ", " << shown.y << ")";
}

// Waits for exactly `rows` (scrollback included) and the cursor's column.
template <typename Screen>
::testing::AssertionResult WaitForRows(Screen& screen, const std::string& rows, int x) {
  return WaitUntil(screen, [&](const tavorin::testing::Shown& s) {
    return s.rows == rows && s.x == x;
  });
}

// The rows after each step, wherever the terminal put the rows it had (on
// the screen or in its scrollback): the answered entry above, the prompt and
// the line once, at the width of the moment, the cursor after the line.
template <typename Screen>
void PlayResizes(Screen& screen, const ResizeCase& c) {
  const std::string above = "> 1\n[1]\n";
  ASSERT_TRUE(screen.WaitFor(">", 2, 0));
  ASSERT_TRUE(screen.WaitForRawMode());
  ASSERT_TRUE(screen.Type("1\r"));
  ASSERT_TRUE(screen.WaitFor(above + ">", 2, 2));
  ASSERT_TRUE(screen.WaitForRawMode());
  const std::string entry = "> " + Digits(c.digits);
  const int length = static_cast<int>(entry.size());
  ASSERT_TRUE(screen.Type(Digits(c.digits)));
  ASSERT_TRUE(WaitForRows(screen, above + Rows(entry, c.width), length % c.width));
  const std::vector<int> widths = {c.narrow, c.width};
  for (int width : widths) {
    ASSERT_TRUE(screen.Resize(width));
    ASSERT_TRUE(WaitForRows(screen, above + Rows(entry, width), length % width))
        << "at width " << width;
    // The terminal's own rewrap may show these rows before the entry drew
    // them again: a key typed now is drawn after that redraw, so its rows
    // show that the redraw left the screen true.
    ASSERT_TRUE(screen.Type("5"));
    ASSERT_TRUE(WaitForRows(screen, above + Rows(entry + "5", width), (length + 1) % width))
        << "at width " << width;
    ASSERT_TRUE(screen.Type("\x7f"));
    ASSERT_TRUE(WaitForRows(screen, above + Rows(entry, width), length % width))
        << "at width " << width;
  }
  int last = widths.back();
  // An edit near the end (the rows the terminal moved into its scrollback
  // hold the line's start, which the cursor does not go back to here).
  ASSERT_TRUE(screen.Type("\x1b[D" "0"));
  std::string digits = Digits(c.digits);
  digits.insert(digits.size() - 1, "0");
  const std::string edited = "> " + digits;
  ASSERT_TRUE(WaitForRows(screen, above + Rows(edited, last), length % last));
  ASSERT_TRUE(screen.Type("\r"));
  const std::string result = "[" + digits + "]";
  ASSERT_TRUE(
      WaitForRows(screen, above + Rows(edited, last) + "\n" + Rows(result, last) + "\n>", 2));
}

class InviteResize : public ::testing::TestWithParam<ResizeCase> {};

// In tmux a narrower window moves the rows above the cursor into its
// scrollback, rewrapped: they stay there, with no second copy drawn, and a
// wider one brings them back.
TEST_P(InviteResize, InTmuxLeavesNoCopyOfARow) {
  auto screen = TmuxScreen::Start({TAVORIN_SCREEN_PROBE, "> ", "1"}, GetParam().width, 40);
  ASSERT_NE(screen, nullptr);
  PlayResizes(*screen, GetParam());
}

TEST_P(InviteResize, InATerminalThatCutsRowsOverwritesNoRowAbove) {
  auto screen = CuttingScreen::Start({TAVORIN_SCREEN_PROBE, "> ", "1"}, GetParam().width, 40);
  ASSERT_NE(screen, nullptr);
  PlayResizes(*screen, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Entries, InviteResize, ::testing::ValuesIn(kResizeCases),
                         [](const ::testing::TestParamInfo<ResizeCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Wide characters in the prompt take two columns each: the line wraps where
// the terminal wraps it.
TEST(InviteWidePrompt, TakesTheRealWidthOfThePrompt) {
  const std::string prompt = "\xe6\x97\xa5\xe6\x9c\xac> ";  // 日本> , 6 columns
  auto screen = TmuxScreen::Start({TAVORIN_SCREEN_PROBE, prompt, "1"}, 10, 10);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->WaitFor(prompt.substr(0, prompt.size() - 1), 6, 0));
  ASSERT_TRUE(screen->WaitForRawMode());
  ASSERT_TRUE(screen->Type("123456"));
  ASSERT_TRUE(screen->WaitFor(prompt + "1234\n56", 2, 1));
  ASSERT_TRUE(screen->Type("\x1b[H"));
  ASSERT_TRUE(screen->WaitFor(prompt + "1234\n56", 6, 0));
}

// A terminal that does not answer: after at most 100 ms the rows are taken
// to be wrapped again, as before the asking; the entry goes on and no key is
// lost. In a terminal that wraps again that is the truth: the screen is right.
TEST(InviteResizeUnanswered, TakesTheRowsToBeWrappedAgain) {
  auto screen = CuttingScreen::Start({TAVORIN_SCREEN_PROBE, "> ", "1"}, 40, 20);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->Silent());
  ASSERT_TRUE(screen->WaitFor(">", 2, 0));
  ASSERT_TRUE(screen->WaitForRawMode());
  // One row: a narrower window that still holds it changes nothing.
  ASSERT_TRUE(screen->Type("12345"));
  ASSERT_TRUE(screen->WaitFor("> 12345", 7, 0));
  ASSERT_TRUE(screen->Resize(30));
  ASSERT_TRUE(screen->Type("6\r"));
  ASSERT_TRUE(screen->WaitFor("> 123456\n[123456]\n>", 2, 2));
}

// The answer comes among keys typed meanwhile (a key before it, an arrow cut
// in two around it, keys after it): the answer is taken out, every key acts
// in the order typed. Also when no answer comes at all.
struct AnswerCase {
  const char* name;
  std::string typed;  // after the resize; "@" stands for the answer
  const char* line;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class CursorAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(CursorAnswer, KeepsEveryKeyTypedMeanwhile) {
  auto session = InviteWith12Typed(kNoHandler);
  ASSERT_NE(session, nullptr);
  size_t from = session->output().size();
  struct winsize size = {24, 60, 0, 0};
  ASSERT_EQ(ioctl(session->master(), TIOCSWINSZ, &size), 0);
  ASSERT_TRUE(session->WaitFor("\x1b[6n", 10000, from));
  std::string typed = GetParam().typed;
  size_t at = typed.find('@');
  if (at != std::string::npos) typed.replace(at, 1, "\x1b[3;5R");
  ASSERT_TRUE(session->Send(typed + "\r"));
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
  EXPECT_NE(session->output().find(std::string("[") + GetParam().line + "]", from),
            std::string::npos)
      << session->output().substr(from);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CursorAnswer,
    ::testing::Values(AnswerCase{"AnswerAlone", "@3", "123"},
                      AnswerCase{"KeysAround", "3@4", "1234"},
                      AnswerCase{"ArrowBefore", "\x1b[D@3", "132"},
                      AnswerCase{"EscapeThenAnswer", "\x1b@" "D3", "132"},
                      AnswerCase{"LookAlikeFirst", "\x1b[2;9~@5", "125"},
                      AnswerCase{"NoAnswer", "34", "1234"}),
    [](const ::testing::TestParamInfo<AnswerCase>& param_info) {
      return std::string(param_info.param.name);
    });

// The last row of what the screen shows.
std::string LastRow(const std::string& rows) {
  size_t end = rows.rfind('\n');
  return end == std::string::npos ? rows : rows.substr(end + 1);
}

// Ctrl-Z at an entry, in a shell: the shell gets its terminal back and says
// the job stopped, below the entry, which stays as it was; fg brings the
// prompt and the line back on a row of their own, and the entry goes on.
// Ctrl-C stays a refused key.
TEST(InviteSuspend, CtrlZStopsAndFgDrawsTheEntryAgain) {
  std::string probe = TAVORIN_SCREEN_PROBE;
  std::string directory = probe.substr(0, probe.rfind('/'));
  auto screen = TmuxScreen::Start(
      {"/usr/bin/env", "PS1=$ ", "/bin/bash", "--norc", "--noprofile", "-i"}, 60, 20);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(WaitUntil(*screen, [](const tavorin::testing::Shown& s) {
    return LastRow(s.rows) == "$";
  }));
  ASSERT_TRUE(screen->Type("cd '" + directory + "'; printf '\\033[H\\033[2J'\r"));
  ASSERT_TRUE(screen->WaitFor("$", 2, 0));
  ASSERT_TRUE(screen->Type("./screen_probe '> ' 1\r"));
  ASSERT_TRUE(screen->WaitFor("$ ./screen_probe '> ' 1\n>", 2, 1));
  ASSERT_TRUE(screen->WaitForRawMode());
  ASSERT_TRUE(screen->Type("12\x03"));
  ASSERT_TRUE(screen->WaitFor("$ ./screen_probe '> ' 1\n> 12", 4, 1));
  ASSERT_TRUE(screen->Type("\x1a"));
  ASSERT_TRUE(WaitUntil(*screen, [](const tavorin::testing::Shown& s) {
    return s.rows.rfind("$ ./screen_probe '> ' 1\n> 12\n", 0) == 0 &&
           s.rows.find("Stopped") != std::string::npos && LastRow(s.rows) == "$" && s.x == 2;
  }));
  int stopped_row = screen->Now().y;
  ASSERT_TRUE(screen->Type("fg\r"));
  ASSERT_TRUE(WaitUntil(*screen, [stopped_row](const tavorin::testing::Shown& s) {
    return LastRow(s.rows) == "> 12" && s.x == 4 && s.y == stopped_row + 2;
  }));
  ASSERT_TRUE(screen->WaitForRawMode());
  ASSERT_TRUE(screen->Type("3\r"));
  ASSERT_TRUE(WaitUntil(*screen, [](const tavorin::testing::Shown& s) {
    return s.rows.find("> 123\n[123]\n>") != std::string::npos;
  }));
}

}  // namespace
