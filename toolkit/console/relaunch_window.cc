// The waiting side of the relaunch: start xterm, wait for its window to
// close, and learn how the copy in it ended.
//
// A pipe carries the copy's report. Its read end stays here, closed on exec,
// so xterm never holds it; its write end goes down to xterm, which passes it
// on to the shell and the copy it runs, with its number in TAVORIN_STATUS_FD.
// The pipe lives in no directory, so nothing is left behind and no other
// user can reach it, whatever the current directory allows.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "toolkit/console/relaunch_internal.h"

extern char** environ;

namespace tavorin {
namespace {

// The signals that end the window with the waiting process.
const int kPassedOn[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kPassedOnCount = sizeof kPassedOn / sizeof kPassedOn[0];

// How long, once xterm is gone, the copy has to report: a copy that the
// closing window's SIGHUP ends reports at once, but it may still be running
// when xterm has already left.
constexpr int kReportWaitMs = 5000;

// xterm's process while the window is open, and the first passed-on signal
// received; read by the handler.
volatile pid_t window_pid = 0;
volatile sig_atomic_t received_signal = 0;

/* xterm takes no notice of a hangup: it is ended by SIGTERM instead, and
   hangs up the window's terminal in turn. */
void pass_on(int signo) {
  if (received_signal == 0) received_signal = signo;
  pid_t pid = window_pid;
  if (pid > 0) kill(pid, signo == SIGHUP ? SIGTERM : signo);
}

/* The passed-on signals taken over, and what they were before. An ignored
   signal stays ignored: the window does not end by it either. */
struct Dispositions {
  struct sigaction before[kPassedOnCount];
  bool taken[kPassedOnCount] = {};

  void Take() {
    for (int i = 0; i < kPassedOnCount; ++i) {
      if (sigaction(kPassedOn[i], nullptr, &before[i]) != 0) continue;
      if ((before[i].sa_flags & SA_SIGINFO) == 0 && before[i].sa_handler == SIG_IGN) continue;
      struct sigaction action = {};
      action.sa_handler = pass_on;
      action.sa_flags = SA_RESTART;
      taken[i] = sigaction(kPassedOn[i], &action, nullptr) == 0;
    }
  }
  void GiveBack() {
    for (int i = 0; i < kPassedOnCount; ++i) {
      if (taken[i]) sigaction(kPassedOn[i], &before[i], nullptr);
      taken[i] = false;
    }
  }
};

/* Ends the process by `signo`, as the signal would have without the
   window: a copy that waited for a window of its own reports it first. */
[[noreturn]] void end_by(int signo) {
  report_and_end(signo);
  _exit(128 + signo);
}

/* The environment for xterm: this one, less any status variable, plus the
   channel's number. */
std::vector<std::string> window_environment(int write_fd) {
  std::vector<std::string> env;
  const std::string own = std::string(kStatusVariable) + "=";
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (strncmp(*entry, own.c_str(), own.size()) != 0) env.emplace_back(*entry);
  }
  if (write_fd >= 0) env.push_back(own + std::to_string(write_fd));
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(&text[0]);
  list.push_back(nullptr);
  return list;
}

/* Reads the copy's report: true with `status` when a whole one came before
   every write end closed, within kReportWaitMs. Stops early when a passed-on
   signal arrives. */
bool read_report(int read_fd, int* status) {
  int value = 0;
  size_t got = 0;
  int waited = 0;
  while (got < sizeof value && waited < kReportWaitMs && received_signal == 0) {
    struct pollfd ready = {};
    ready.fd = read_fd;
    ready.events = POLLIN;
    int n = poll(&ready, 1, 100);
    if (n < 0 && errno != EINTR) return false;
    if (n <= 0) {
      waited += 100;
      continue;
    }
    ssize_t r = read(read_fd, reinterpret_cast<char*>(&value) + got, sizeof value - got);
    if (r == 0) return false;  // every write end closed: no report
    if (r < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    got += static_cast<size_t>(r);
  }
  if (got != sizeof value || value < 0 || value > 255) return false;
  *status = value;
  return true;
}

}  // namespace

/* The passed-on signals are blocked from before xterm starts until its
   process is known, so that none is lost in between; xterm starts with the
   mask found here. posix_spawn reports a missing or unexecutable xterm as
   its result, so such a run goes on in place as before. */
bool run_window(const std::vector<std::string>& args, int* status) {
  int channel[2] = {-1, -1};
  if (pipe2(channel, O_CLOEXEC) != 0 || fcntl(channel[1], F_SETFD, 0) != 0) {
    // Without a channel the window still opens; its status is xterm's.
    if (channel[0] >= 0) close(channel[0]);
    if (channel[1] >= 0) close(channel[1]);
    channel[0] = channel[1] = -1;
  }
  std::vector<std::string> argument_texts = args;
  std::vector<std::string> env_texts = window_environment(channel[1]);
  std::vector<char*> argument_list = pointers(argument_texts);
  std::vector<char*> env_list = pointers(env_texts);

  sigset_t passed_on, found_mask;
  sigemptyset(&passed_on);
  for (int signo : kPassedOn) sigaddset(&passed_on, signo);
  sigprocmask(SIG_BLOCK, &passed_on, &found_mask);
  Dispositions dispositions;
  dispositions.Take();
  received_signal = 0;
  // An ignored SIGCHLD would take xterm's status away before it is waited
  // for.
  struct sigaction found_child;
  bool child_ignored = sigaction(SIGCHLD, nullptr, &found_child) == 0 &&
                       (found_child.sa_flags & SA_SIGINFO) == 0 &&
                       found_child.sa_handler == SIG_IGN;
  if (child_ignored) {
    struct sigaction by_default = {};
    by_default.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &by_default, nullptr);
  }

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &found_mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  int failed = posix_spawn(&pid, argument_list[0], nullptr, &attributes, argument_list.data(),
                           env_list.data());
  posix_spawnattr_destroy(&attributes);
  if (channel[1] >= 0) close(channel[1]);
  if (failed != 0) {
    if (channel[0] >= 0) close(channel[0]);
    if (child_ignored) sigaction(SIGCHLD, &found_child, nullptr);
    dispositions.GiveBack();
    sigprocmask(SIG_SETMASK, &found_mask, nullptr);
    return false;
  }
  window_pid = pid;
  // A signal that came meanwhile is delivered here, and reaches xterm.
  sigprocmask(SIG_SETMASK, &found_mask, nullptr);

  int wait_status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid, &wait_status, 0);
  } while (waited < 0 && errno == EINTR);
  window_pid = 0;
  if (child_ignored) sigaction(SIGCHLD, &found_child, nullptr);
  // xterm's status, when it cannot be known, is taken for a failure.
  int xterm_status = waited != pid                ? 1
                     : WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status)
                                                : WEXITSTATUS(wait_status);
  int reported = 0;
  bool has_report = channel[0] >= 0 && received_signal == 0 && read_report(channel[0], &reported);
  if (channel[0] >= 0) close(channel[0]);
  int signo = received_signal;
  dispositions.GiveBack();
  if (signo != 0) end_by(signo);
  *status = has_report ? reported : xterm_status;
  return true;
}

}  // namespace tavorin
