#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <setjmp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <tuple>

#include "gtest/gtest.h"
#include "testing/keyboard.h"
#include "testing/pty_session.h"
#include "testing/terminal_session.h"
#include "testing/value_text.h"
#include "toolkit/editor/editor.h"
#include "toolkit/editor/raw_session.h"
#include "toolkit/editor/test_seams.h"

namespace {

using tavorin::testing::ExitText;

using tavorin::testing::KeyboardTest;
using tavorin::testing::SameSettings;
using tavorin::testing::PtySession;
using tavorin::testing::TerminalSession;

// The bytes of real keys, each read back with the terminal checked against
// the settings found before the first read. The child reports each byte as
// <n>, and 'X' as soon as the settings differ.
TEST(Getch, ReadsRealKeysRawAndPutsTheSettingsBack) {
  auto session = TerminalSession::Run([] {
    struct termios before;
    tcgetattr(0, &before);
    for (int i = 0; i < 7; ++i) {
      int c = getch();
      struct termios after;
      tcgetattr(0, &after);
      printf("<%d>", c);
      if (!SameSettings(before, after)) printf("X");
    }
    return 0;
  });
  ASSERT_NE(session, nullptr);

  ASSERT_TRUE(session->WaitForRawMode());
  struct termios raw;
  ASSERT_TRUE(session->Settings(&raw));
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);

  // Enter, then Ctrl-C (a plain byte: no signal ends the child).
  session->Send("\r");
  ASSERT_TRUE(session->WaitFor("<13>"));
  ASSERT_TRUE(session->WaitForRawMode());
  session->Send("\x03");
  ASSERT_TRUE(session->WaitFor("<13><3>"));
  // The up arrow and é: one read each, the later bytes from the buffer.
  ASSERT_TRUE(session->WaitForRawMode());
  session->Send("\x1b[A");
  ASSERT_TRUE(session->WaitFor("<27><91><65>"));
  ASSERT_TRUE(session->WaitForRawMode());
  session->Send("\xc3\xa9");
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
  EXPECT_EQ(session->output(), "<13><3><27><91><65><195><169>");

  EXPECT_TRUE(session->SettingsAsFound());
}

// The usual idiom of a handler that cleans up and then lets the signal end
// the process: it puts the default action back and raises the signal again.
extern "C" void reraise(int sig) {
  signal(sig, SIG_DFL);
  raise(sig);
}

// A signal that ends the program during the raw wait, by its default action
// or through a program handler that re-raises it, first puts the terminal
// back as it was found.
class GetchEndingSignal : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(GetchEndingSignal, LeavesTheTerminalAsFound) {
  int sig = std::get<0>(GetParam());
  bool reraised = std::get<1>(GetParam());
  auto session = TerminalSession::Run([sig, reraised] {
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (reraised) signal(sig, reraise);
    getch();
    return 0;
  });
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->WaitForRawMode());

  kill(session->pid(), sig);
  EXPECT_EQ(ExitText(session->Wait()), ExitText(128 + sig));
  EXPECT_TRUE(session->SettingsAsFound());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, GetchEndingSignal,
    ::testing::Combine(::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGINT), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<int, bool>>& param_info) {
      int sig = std::get<0>(param_info.param);
      std::string name = sig == SIGTERM  ? "TERM"
                         : sig == SIGHUP ? "HUP"
                         : sig == SIGQUIT ? "QUIT"
                                          : "INT";
      return std::get<1>(param_info.param) ? name + "ReraisedByTheProgram" : name;
    });

volatile sig_atomic_t handled_signal = 0;
// Notes the signal and writes '!' when it finds the terminal in its usual
// (canonical) mode, '?' when it finds it raw.
extern "C" void note_signal(int sig) {
  handled_signal = sig;
  struct termios now;
  bool usual = tcgetattr(0, &now) == 0 && (now.c_lflag & ICANON) != 0;
  if (write(1, usual ? "!" : "?", 1) != 1) handled_signal = -1;
}

// Notes the signal like note_signal, and writes 'm' when it runs with SIGUSR1
// blocked, as its own sa_mask asks.
extern "C" void note_signal_and_mask(int sig) {
  note_signal(sig);
  sigset_t now;
  sigprocmask(SIG_BLOCK, nullptr, &now);
  if (sigismember(&now, SIGUSR1) == 1 && write(1, "m", 1) != 1) handled_signal = -1;
}

// A program that handles SIGTERM itself (with SA_RESTART) keeps its handler:
// it runs with the terminal put back and its own mask, the wait goes on in
// raw mode, and after getch the handler is the program's again.
TEST(Getch, ProgramSignalHandlerRunsAndTheWaitGoesOn) {
  auto session = TerminalSession::Run([] {
    struct sigaction own = {};
    own.sa_handler = note_signal_and_mask;
    own.sa_flags = SA_RESTART;
    sigaddset(&own.sa_mask, SIGUSR1);
    sigaction(SIGTERM, &own, nullptr);
    int c = getch();
    struct sigaction now;
    sigaction(SIGTERM, nullptr, &now);
    printf("<%d,%d,%d>", c, static_cast<int>(handled_signal),
           now.sa_handler == note_signal_and_mask && (now.sa_flags & SA_RESTART) != 0);
    return 0;
  });
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->WaitForRawMode());

  kill(session->pid(), SIGTERM);
  // The handler writes '!m' once it has run; the wait is then raw again.
  ASSERT_TRUE(session->WaitFor("!m")) << session->output();
  ASSERT_TRUE(session->WaitForRawMode());
  session->Send("5");
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
  EXPECT_EQ(session->output(), "!m<53," + std::to_string(SIGTERM) + ",1>");
  EXPECT_TRUE(session->SettingsAsFound());
}

// When the terminal goes away, getch reports the end of input, every time,
// without waiting.
TEST(Getch, HungUpTerminalIsTheEndOfInput) {
  auto session = PtySession::Run([] {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return 2;
    dup2(slave, 0);
      close(master);
    int first = getch();
    int second = getch();
    return first == -1 && second == -1 ? 0 : 1;
  });
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
}

// A file on standard input is read byte by byte to its end, and the end
// stays the end.
TEST_F(KeyboardTest, GetchReadsAFileToItsEnd) {
  Keys("a\r\xff");
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(getch(), 13);
  EXPECT_EQ(getch(), 0xFF);
  EXPECT_EQ(getch(), -1);
  EXPECT_EQ(getch(), -1);
}

volatile sig_atomic_t stop_asked = 0;
extern "C" void ask_to_stop(int) { stop_asked = 1; }

// A handler installed without SA_RESTART ends the wait, as the program asked:
// getch returns -1 with errno EINTR, the terminal as found, no end of input
// and no error on stdin; the next call waits again. Both for a signal the
// reader takes over (SIGINT) and for one it leaves alone (SIGUSR1).
class GetchInterrupted : public ::testing::TestWithParam<int> {};

TEST_P(GetchInterrupted, ReturnsAtOnceAndTheNextCallWaits) {
  int sig = GetParam();
  auto session = TerminalSession::Run([sig] {
    struct sigaction own = {};
    own.sa_handler = ask_to_stop;
    sigaction(sig, &own, nullptr);
    struct termios before;
    tcgetattr(0, &before);
    int c = getch();
    int error = errno;
    struct termios after;
    tcgetattr(0, &after);
    printf("<%d,%d,%d,%d,%d,%d>", c, error == EINTR, feof(stdin) != 0, ferror(stdin) != 0,
           static_cast<int>(stop_asked), SameSettings(before, after));
    printf("<%d>", getch());
    return 0;
  });
  ASSERT_NE(session, nullptr);
  // Raw mode comes on just before the read starts: a signal sent in between
  // runs the handler but interrupts no wait, as for any read, and the child
  // would wait for a key. The signal goes once the child is in getch's read:
  // raw mode first, since before it the child may still be in the read of
  // the session's go.
  ASSERT_TRUE(session->WaitForRawMode());
  ASSERT_TRUE(session->WaitUntilReadingInput());
  kill(session->pid(), sig);
  ASSERT_TRUE(session->WaitFor("<-1,1,0,0,1,1>")) << session->output();
  ASSERT_TRUE(session->WaitForRawMode());
  session->Send("5");
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
  EXPECT_EQ(session->output(), "<-1,1,0,0,1,1><53>");
  EXPECT_TRUE(session->SettingsAsFound());
}

INSTANTIATE_TEST_SUITE_P(Signals, GetchInterrupted, ::testing::Values(SIGINT, SIGUSR1),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return std::string(param_info.param == SIGINT ? "INT" : "USR1");
                         });

volatile sig_atomic_t interrupts_seen = 0;
extern "C" void count_interrupt(int) { interrupts_seen = interrupts_seen + 1; }

// Under a flood of SIGINT (a program handler that returns), no getch ever
// returns with the terminal raw and no key is lost: a signal that comes while
// the reader gives the terminal and the dispositions back must not find them
// half given back. Keys go in batches smaller than the terminal's line
// buffer, which drops what does not fit while the terminal is in its usual
// settings; the child writes a '.' after each batch.
TEST(Getch, SignalFloodNeverLeavesTheTerminalRaw) {
  constexpr int kBatch = 2000;
  constexpr int kBatches = 10;
  auto session = TerminalSession::Run([] {
    struct sigaction own = {};
    own.sa_handler = count_interrupt;
    own.sa_flags = SA_RESTART;
    sigaction(SIGINT, &own, nullptr);
    struct termios before;
    tcgetattr(0, &before);
    pid_t reader = getpid();
    pid_t flood = fork();
    if (flood == 0) {
      for (;;) {
        kill(reader, SIGINT);
        sched_yield();
      }
    }
    int raw_returns = 0;
    int keys = 0;
    for (int i = 1; i <= kBatch * kBatches; ++i) {
      if (getch() == 'a') ++keys;
      struct termios after;
      tcgetattr(0, &after);
      if (!SameSettings(before, after)) ++raw_returns;
      if (i % kBatch == 0 && write(1, ".", 1) != 1) break;
    }
    kill(flood, SIGKILL);
    waitpid(flood, nullptr, 0);
    printf("<%d,%d,%d>", keys, raw_returns, interrupts_seen > 0);
    return 0;
  });
  ASSERT_NE(session, nullptr);
  for (int batch = 1; batch <= kBatches; ++batch) {
    ASSERT_TRUE(session->WaitForRawMode());
    session->Send(std::string(kBatch, 'a'));
    ASSERT_TRUE(session->WaitFor(std::string(static_cast<size_t>(batch), '.'), 30000));
  }
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
  EXPECT_EQ(session->output(),
            std::string(kBatches, '.') + "<" + std::to_string(kBatch * kBatches) + ",0,1>");
}

// The same race made certain: SIGINT is sent at the very moment the reader
// has put the settings back and not yet handed the dispositions back. It
// reaches the program's handler with the terminal as found, once, and getch
// returns with the terminal as found.
TEST(Getch, SignalAsTheReadEndsReachesTheProgramWithTheTerminalAsFound) {
  auto session = TerminalSession::Run([] {
    struct sigaction own = {};
    own.sa_handler = note_signal;
    own.sa_flags = SA_RESTART;
    sigaction(SIGINT, &own, nullptr);
    struct termios before;
    tcgetattr(0, &before);
    tavorin::editor::end_of_reading_hook = [] { raise(SIGINT); };
    int c = getch();
    tavorin::editor::end_of_reading_hook = nullptr;
    struct termios after;
    tcgetattr(0, &after);
    printf("<%d,%d,%d>", c, static_cast<int>(handled_signal), SameSettings(before, after));
    return 0;
  });
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->WaitForRawMode());
  session->Send("5");
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
  EXPECT_EQ(session->output(), "!<53," + std::to_string(SIGINT) + ",1>");
}

sigjmp_buf jump_back;
volatile sig_atomic_t jump_out = 0;
// Jumps out of the wait when asked to, otherwise counts the signal.
extern "C" void jump_or_count(int) {
  if (jump_out != 0) siglongjmp(jump_back, 1);
  interrupts_seen = interrupts_seen + 1;
}

// A program whose SIGINT handler leaves through siglongjmp finds nothing of
// the reader behind: its own handler in place, the terminal as found even
// when a later SIGINT comes while nothing reads, and a later getch that
// still hands SIGINT to the program's handler (not to the reader's own,
// which would recurse without end).
TEST(Getch, SiglongjmpOutOfAHandlerLeavesNothingBehind) {
  auto session = TerminalSession::Run([] {
    struct sigaction own = {};
    own.sa_handler = jump_or_count;
    own.sa_flags = SA_RESTART;
    sigaction(SIGINT, &own, nullptr);
    struct termios before;
    tcgetattr(0, &before);
    for (int round = 1; round <= 2; ++round) {
      jump_out = 1;
      if (sigsetjmp(jump_back, 1) == 0) getch();
      jump_out = 0;
      struct sigaction now;
      sigaction(SIGINT, nullptr, &now);
      raise(SIGINT);
      struct termios after;
      tcgetattr(0, &after);
      printf("<J%d,%d,%d,%d>", round, now.sa_handler == jump_or_count,
             static_cast<int>(interrupts_seen), SameSettings(before, after));
      fflush(stdout);
    }
    printf("<%d>", getch());
    return 0;
  });
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->WaitForRawMode());
  kill(session->pid(), SIGINT);
  ASSERT_TRUE(session->WaitFor("<J1,1,1,1>")) << session->output();
  ASSERT_TRUE(session->WaitForRawMode());
  kill(session->pid(), SIGINT);
  ASSERT_TRUE(session->WaitFor("<J2,1,2,1>")) << session->output();
  ASSERT_TRUE(session->WaitForRawMode());
  session->Send("k");
  EXPECT_EQ(ExitText(session->Wait()), ExitText(0));
  EXPECT_EQ(session->output(), "<J1,1,1,1><J2,1,2,1><107>");
  EXPECT_TRUE(session->SettingsAsFound());
}

}  // namespace
