// The copy's side of the status channel: a copy that a relaunch started in
// its window reports how it ended to the process that waits for the window.
//
// The waiting process hands down the write end of a pipe, whose number the
// copy finds in the environment variable TAVORIN_STATUS_FD. The report is one
// int, written in one write (far below PIPE_BUF, so it arrives whole): the
// exit status, or 128 + N for a death by signal N. Nothing is written to any
// directory, and a process started without the variable is left untouched.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/console/relaunch_internal.h"

namespace tavorin {

const char kStatusVariable[] = "TAVORIN_STATUS_FD";

namespace {

// The channel's descriptor once taken over, and whether the one report has
// been made.
int report_fd = -1;
volatile sig_atomic_t reported = 0;

// The signals that end a process by default and can be caught: a copy that
// one of them ends reports it before it goes. KILL cannot be caught: a copy
// killed by it reports nothing, and the waiting process takes xterm's status.
const int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
                              SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
                              SIGABRT, SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGTRAP,
                              SIGSYS};

/* The descriptor number in `text`: decimal digits only, no sign, no
   spaces, at most four digits; -1 for anything else. */
int parse_descriptor(const char* text) {
  int fd = 0;
  int digits = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || ++digits > 4) return -1;
    fd = fd * 10 + (*c - '0');
  }
  return digits > 0 ? fd : -1;
}

/* Whether `fd` is what a relaunch hands down: an open pipe, written to
   only, made by this user. A standard stream, a file, a terminal or some
   other user's FIFO is never written to. */
bool is_status_pipe(int fd) {
  if (fd <= 2) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode) || info.st_uid != geteuid()) {
    return false;
  }
  int flags = fcntl(fd, F_GETFL);
  return flags != -1 && (flags & O_ACCMODE) == O_WRONLY;
}

void report_at_exit(int status, void*) { report_status(status & 0xff); }

}  // namespace

void report_and_end(int signo) {
  report_status(128 + signo);
  struct sigaction by_default = {};
  by_default.sa_handler = SIG_DFL;
  sigaction(signo, &by_default, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signo);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signo);
}

void report_status(int status) {
  if (report_fd < 0 || reported != 0) return;
  reported = 1;
  int saved_errno = errno;
  ssize_t written;
  do {
    written = write(report_fd, &status, sizeof status);
  } while (written < 0 && errno == EINTR);
  errno = saved_errno;
}

/* Called by startxterm in every process, before it decides anything. The
   variable goes from the environment at once, so that nothing the copy
   starts in turn takes the channel for its own; the descriptor is closed on
   exec for the same reason. Only signals left at their default action are
   taken: one the program ignores stays ignored. */
void take_status_channel() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* text = getenv(kStatusVariable);
  if (text == nullptr) return;
  int fd = parse_descriptor(text);
  unsetenv(kStatusVariable);
  if (fd < 0 || !is_status_pipe(fd)) return;
  if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || on_exit(report_at_exit, nullptr) != 0) return;
  report_fd = fd;
  for (int signo : kEndingSignals) {
    struct sigaction found;
    if (sigaction(signo, nullptr, &found) != 0) continue;
    if ((found.sa_flags & SA_SIGINFO) != 0 || found.sa_handler != SIG_DFL) continue;
    struct sigaction action = {};
    action.sa_handler = report_and_end;
    action.sa_flags = SA_RESTART;
    sigaction(signo, &action, nullptr);
  }
}

}  // namespace tavorin
