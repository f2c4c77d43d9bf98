// getch and the raw mode (cfmakeraw) of line entries, on only while the
// toolkit reads keys. Meanwhile every signal that would end or stop the
// process is caught, so the program's own code (its handlers included), a
// stop and an exit always find the original terminal settings and signal
// dispositions; both are switched together with those signals blocked.
//
// getch returns the bytes queued during a cursor position query first.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <termios.h>
#include <ucontext.h>
#include <unistd.h>

#include <initializer_list>

#include "toolkit/editor/editor.h"
#include "toolkit/editor/raw_session.h"
#include "toolkit/editor/test_seams.h"

namespace {

// The settings of standard input found at the first capture, and the raw
// settings derived from them.
struct termios initial_settings;
struct termios raw_settings;
bool is_init = false;

// The signals caught while keys are read: every signal whose default
// action ends the process (those a terminal sends, those a program asks for
// itself such as ALRM or PIPE, the faults that dump core, the real-time
// ones) and those that stop it; and WINCH, only for a reading that follows
// the window's size. Filled once: the real-time range is known only at run
// time. KILL and STOP cannot be caught; CHLD, CONT and URG end nothing.
constexpr int kMaxSignals = 64;
int caught_signals[kMaxSignals];
int caught_count = 0;

/* The signals, in a fixed order: those that stop last. */
void list_signals() {
  if (caught_count != 0) return;
  const int fixed[] = {SIGINT,  SIGQUIT, SIGTERM,   SIGHUP,  SIGALRM, SIGUSR1, SIGUSR2,
                       SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,
                       SIGSYS,  SIGSTKFLT, SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
                       SIGTRAP};
  const int stopping[] = {SIGTSTP, SIGTTIN, SIGTTOU};
  int n = 0;
  for (int s : fixed) caught_signals[n++] = s;
  caught_signals[n++] = SIGWINCH;
  for (int s = SIGRTMIN; s <= SIGRTMAX && n < kMaxSignals - 3; ++s) caught_signals[n++] = s;
  for (int s : stopping) caught_signals[n++] = s;
  caught_count = n;
}

// The program's disposition of each of those signals, recorded when the
// reader installed its handler, and whether it did (an ignored signal stays
// ignored).
struct sigaction program_dispositions[kMaxSignals];
bool replaced[kMaxSignals];

// Set only while the toolkit reads keys: one getch call, or one line entry.
volatile sig_atomic_t reading = 0;
// Whether the raw settings are on the terminal, put there by the reading.
volatile sig_atomic_t raw_applied = 0;
// Whether the reading follows the window's size (SIGWINCH caught), and
// whether the size changed since the editor last looked.
volatile sig_atomic_t following_size = 0;
volatile sig_atomic_t size_changed = 0;
// Whether the reading is a line entry, which draws itself again after the
// process was stopped and continued, and whether that happened since the
// editor last looked.
volatile sig_atomic_t following_stops = 0;
volatile sig_atomic_t continued = 0;
// Whether a handler of the program that does not restart reads ran since
// the reading began or wait_for_input last reported one: the next wait
// ends at once, so that none is lost between two keys.
volatile sig_atomic_t interrupted = 0;

/* Whether a signal stops the process by default. */
bool stops(int signo) { return signo == SIGTSTP || signo == SIGTTIN || signo == SIGTTOU; }

/* Whether a disposition is the default action. */
bool is_default(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

/* The caught signals as a set, to block them while the settings and
   dispositions are switched. */
sigset_t caught_set() {
  sigset_t signals;
  sigemptyset(&signals);
  list_signals();
  for (int i = 0; i < caught_count; ++i) sigaddset(&signals, caught_signals[i]);
  return signals;
}

/* Whether another process group has the terminal: a process in the
   background must not change the settings of the job in the foreground. A
   terminal that is not the controlling one has no such group and counts as
   ours. */
bool in_background() {
  pid_t group = tcgetpgrp(0);
  return group != -1 && group != getpgrp();
}

void run_disposition(int signo, const struct sigaction& program, siginfo_t* info,
                     void* context, const sigset_t& interrupted_mask);

/* The handler of every caught signal (all of them blocked here): restores
   the terminal settings and the program's dispositions, gives the signal the
   program's effect as a delivery would (its handler, or the default action),
   then catches the signals again and goes back to raw mode. A siglongjmp out
   of the program's handler leaves nothing of the reading behind. */
void restore_terminal(int signo, siginfo_t* info, void* context) {
  int saved_errno = errno;
  sig_atomic_t was_reading = reading;
  struct sigaction program = {};
  program.sa_handler = SIG_DFL;
  for (int i = 0; i < caught_count; ++i) {
    if (caught_signals[i] == signo) program = program_dispositions[i];
  }
  bool handler = (program.sa_flags & SA_SIGINFO) != 0 ||
                 (program.sa_handler != SIG_DFL && program.sa_handler != SIG_IGN);
  if (signo == SIGWINCH) {
    size_changed = 1;
    // A change of size the program leaves alone runs none of its code: the
    // terminal stays raw, so that no key typed meanwhile gets the usual
    // settings' processing (a CR turned into a line feed).
    if (!handler) {
      errno = saved_errno;
      return;
    }
  }
  tavorin::editor::leave_raw_mode();
  const sigset_t& interrupted_mask = static_cast<ucontext_t*>(context)->uc_sigmask;
  run_disposition(signo, program, info, context, interrupted_mask);
  if (stops(signo) && is_default(program) && following_stops != 0) continued = 1;
  if (handler && (program.sa_flags & SA_RESTART) == 0 && signo != SIGWINCH) interrupted = 1;
  sigset_t caught = caught_set();
  sigprocmask(SIG_BLOCK, &caught, nullptr);
  if (was_reading != 0) tavorin::editor::enter_raw_mode();
  errno = saved_errno;
}

/* Gives the signal the effect of the program's disposition, now installed.
   The default action is raised with the signal unblocked: it ends or stops
   the process here, and after a stop raise returns on SIGCONT. A handler is
   called with the mask a delivery gives it (the interrupted mask, its own
   sa_mask, the signal itself unless SA_NODEFER; SA_RESETHAND resets the
   disposition first); afterwards the interrupted mask comes back, as at the
   return from a handler, so a signal it raised again is delivered now. */
void run_disposition(int signo, const struct sigaction& program, siginfo_t* info,
                     void* context, const sigset_t& interrupted_mask) {
  bool with_info = (program.sa_flags & SA_SIGINFO) != 0;
  if (!with_info && program.sa_handler == SIG_IGN) return;
  if (!with_info && program.sa_handler == SIG_DFL) {
    sigprocmask(SIG_SETMASK, &interrupted_mask, nullptr);
    raise(signo);
    return;
  }
  sigset_t mask = interrupted_mask;
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&program.sa_mask, s) == 1) sigaddset(&mask, s);
  }
  if ((program.sa_flags & SA_NODEFER) == 0) sigaddset(&mask, signo);
  if ((static_cast<unsigned>(program.sa_flags) & SA_RESETHAND) != 0u) {
    struct sigaction by_default = {};
    by_default.sa_handler = SIG_DFL;
    sigaction(signo, &by_default, nullptr);
  }
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (with_info) {
    program.sa_sigaction(signo, info, context);
  } else {
    program.sa_handler(signo);
  }
  sigprocmask(SIG_SETMASK, &interrupted_mask, nullptr);
}

/* Installs the reader's handler for each signal, recording the program's
   disposition; SA_RESTART follows that disposition and an ignored signal
   gets SIG_IGN back at once. WINCH (only when the size is followed) and a
   line entry's stop signals left to their default action go without
   SA_RESTART: they end the wait for a key, so the line is drawn again. */
void install_handlers() {
  list_signals();
  sigset_t caught = caught_set();
  for (int i = 0; i < caught_count; ++i) {
    replaced[i] = false;
    bool is_winch = caught_signals[i] == SIGWINCH;
    if (is_winch && following_size == 0) continue;
    struct sigaction action = {};
    action.sa_sigaction = restore_terminal;
    action.sa_mask = caught;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    struct sigaction& program = program_dispositions[i];
    replaced[i] = sigaction(caught_signals[i], &action, &program) == 0;
    if (!replaced[i]) continue;
    if (is_winch) {
      action.sa_flags = SA_SIGINFO | (program.sa_flags & SA_ONSTACK);
      sigaction(caught_signals[i], &action, nullptr);
      continue;
    }
    bool with_info = (program.sa_flags & SA_SIGINFO) != 0;
    bool by_default = is_default(program);
    if (by_default && stops(caught_signals[i]) && following_stops != 0) {
      action.sa_flags = SA_SIGINFO | (program.sa_flags & SA_ONSTACK);
      sigaction(caught_signals[i], &action, nullptr);
    } else if (!with_info && program.sa_handler == SIG_IGN) {
      sigaction(caught_signals[i], &program, nullptr);
      replaced[i] = false;
    } else if (!by_default && ((program.sa_flags & SA_RESTART) == 0 ||
                               (program.sa_flags & SA_ONSTACK) != 0)) {
      action.sa_flags = SA_SIGINFO | (program.sa_flags & (SA_RESTART | SA_ONSTACK));
      sigaction(caught_signals[i], &action, nullptr);
    }
  }
}

/* Restores the program's dispositions of the caught signals. */
void restore_dispositions() {
  for (int i = 0; i < caught_count; ++i) {
    if (replaced[i]) sigaction(caught_signals[i], &program_dispositions[i], nullptr);
    replaced[i] = false;
  }
}

/* Captures the settings once, at the first call that finds a terminal on
   standard input; until then the terminal is never touched, so a program
   whose input starts as a file or a pipe does not apply blank settings to a
   terminal later. */
void capture_settings() {
  if (is_init || tcgetattr(0, &initial_settings) != 0) return;
  is_init = true;
  raw_settings = initial_settings;
  cfmakeraw(&raw_settings);
  raw_settings.c_cc[VMIN] = 1;
  raw_settings.c_cc[VTIME] = 0;
}

/* Runs `change` with the caught signals blocked. */
template <typename Change>
void with_signals_blocked(Change change) {
  sigset_t caught = caught_set();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &caught, &before);
  change();
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

namespace tavorin::editor {

void (*end_of_reading_hook)() = nullptr;

/* With the caught signals blocked: installs the handlers and applies raw
   mode, except in the background (the read stops the process by SIGTTIN,
   and raw mode comes on when it continues in the foreground). */
void enter_raw_mode() {
  reading = 1;
  if (!is_init) return;
  install_handlers();
  if (!in_background() && tcsetattr(0, TCSANOW, &raw_settings) == 0) raw_applied = 1;
}

/* With the caught signals blocked: restores the initial settings (when raw
   mode was applied), then the program's dispositions. */
void leave_raw_mode() {
  reading = 0;
  if (raw_applied != 0) {
    tcsetattr(0, TCSANOW, &initial_settings);
    raw_applied = 0;
  }
  if (end_of_reading_hook != nullptr) end_of_reading_hook();
  restore_dispositions();
}

/* Flushes standard output while the terminal has its usual settings, so
   pending output gets their processing, then starts the reading. */
void begin_raw_entry(bool follow_size, bool follow_stops) {
  fflush(stdout);
  capture_settings();
  following_size = follow_size ? 1 : 0;
  size_changed = 0;
  following_stops = follow_stops ? 1 : 0;
  continued = 0;
  interrupted = 0;
  with_signals_blocked(enter_raw_mode);
}

void end_raw_entry() {
  with_signals_blocked(leave_raw_mode);
  following_size = 0;
  following_stops = 0;
}

bool take_continue() {
  if (continued == 0) return false;
  continued = 0;
  return true;
}

/* Whether a signal the reader does not catch (CHLD, URG, CONT) has a
   handler of the program that does not restart reads: a wait it
   interrupts ends the entry, as a read would. */
static bool uncaught_handler_without_restart() {
  for (int signo : {SIGCHLD, SIGURG, SIGCONT}) {
    struct sigaction action;
    if (sigaction(signo, nullptr, &action) != 0) continue;
    bool handler = (action.sa_flags & SA_SIGINFO) != 0 ||
                   (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
    if (handler && (action.sa_flags & SA_RESTART) == 0) return true;
  }
  return false;
}

/* The caught signals are blocked while the flags are checked and unblocked
   only inside ppoll, so one that comes after the check interrupts the wait.
   Other signals interrupt ppoll whatever their flags; the wait goes on after
   one whose handler restarts reads, as a read would. */
int wait_for_input() {
  sigset_t block = caught_set();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &block, &before);
  int result = 1;
  for (;;) {
    if (size_changed != 0 || continued != 0) {
      result = 0;
      break;
    }
    if (interrupted != 0) {
      interrupted = 0;
      result = -1;
      break;
    }
    struct pollfd input = {};
    input.fd = 0;
    input.events = POLLIN;
    int ready = ppoll(&input, 1, nullptr, &before);
    if (ready > 0 || (ready < 0 && errno != EINTR)) break;
    if (size_changed == 0 && continued == 0 && interrupted == 0 &&
        uncaught_handler_without_restart()) {
      result = -1;
      break;
    }
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return result;
}

/* The suspend key counts only where the terminal would have acted on it:
   signals on (ISIG) and a character set for it. */
int suspend_character() {
  if (!is_init || (initial_settings.c_lflag & ISIG) == 0) return -1;
  cc_t c = initial_settings.c_cc[VSUSP];
  return c == _POSIX_VDISABLE ? -1 : c;
}

/* As the terminal does for its suspend key: SIGTSTP to the foreground
   process group, which holds this process; outside it, to this process
   alone. The caught SIGTSTP restores the terminal before the stop and
   raw mode after it. */
void suspend() {
  pid_t group = tcgetpgrp(0);
  if (group > 0 && group == getpgrp()) {
    kill(-group, SIGTSTP);
  } else {
    raise(SIGTSTP);
  }
}

/* The flag is cleared before the caller reads the new size, so a change
   that comes meanwhile is seen then or reported again. */
bool take_size_change() {
  if (size_changed == 0) return false;
  size_changed = 0;
  return true;
}

bool raw_entry_in_progress() { return reading != 0; }

namespace {

// Keys read while the terminal was asked where its cursor stands.
constexpr int kQueueSize = 512;
unsigned char queued[kQueueSize];
int queue_start = 0;
int queue_count = 0;

}  // namespace

void queue_input(int byte) {
  if (queue_count == kQueueSize) return;  // never: the asking stops before
  queued[(queue_start + queue_count) % kQueueSize] = static_cast<unsigned char>(byte);
  ++queue_count;
}

bool input_queued() { return queue_count > 0; }

int queue_room() { return kQueueSize - queue_count; }

int take_queued_input() {
  int c = queued[queue_start];
  queue_start = (queue_start + 1) % kQueueSize;
  --queue_count;
  return c;
}

/* One byte through the stdio buffer: the bytes of a key that sends several
   (an arrow, an accented letter) arrive in one read and the following calls
   return them without waiting. A read that a handler without SA_RESTART
   interrupted returns -1 with errno EINTR and leaves no error on stdin, so
   the next call waits again; end of input and a read error (a hung-up
   terminal) stay marked on stdin. */
int read_input_byte() {
  errno = 0;
  int c = getchar();
  int read_errno = errno;
  if (c == EOF && read_errno == EINTR && ferror(stdin) && !feof(stdin)) {
    clearerr(stdin);
    errno = EINTR;
  }
  return c;
}

}  // namespace tavorin::editor

/* The queued keys first, then a byte of standard input: raw for its one
   read when called on its own, in the entry's raw mode inside a line
   entry. */
int getch() {
  if (tavorin::editor::input_queued()) {
    fflush(stdout);
    return tavorin::editor::take_queued_input();
  }
  bool alone = !tavorin::editor::raw_entry_in_progress();
  if (alone) {
    tavorin::editor::begin_raw_entry();
  } else {
    fflush(stdout);
  }
  int c = tavorin::editor::read_input_byte();
  int read_errno = errno;
  if (alone) tavorin::editor::end_raw_entry();
  errno = read_errno;
  return c;
}
