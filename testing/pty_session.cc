#include "testing/pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "testing/deadline.h"
#include "testing/temp_dir.h"

namespace tavorin::testing {
namespace {

// In the child: the environment changes the options ask for.
void apply_environment(const PtyOptions& options) {
  for (const std::string& name : options.unset_env) unsetenv(name.c_str());
  for (const std::string& entry : options.set_env) {
    size_t equals = entry.find('=');
    if (equals == std::string::npos) _exit(126);
    setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
  }
}

// In the child: standard input becomes a pipe holding `text`, then end of
// input. The pipe must hold all of it: the tests pipe a few lines.
void pipe_input(const std::string& text) {
  int ends[2];
  if (pipe(ends) != 0) _exit(126);
  if (write(ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(126);
  close(ends[1]);
  dup2(ends[0], 0);
  close(ends[0]);
}

// In the child: the user nobody's rights in place of root's.
void drop_root_rights() {
  if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
}

pid_t fork_on_pty(const PtyOptions& options, int* master) {
  struct termios settings;
  memset(&settings, 0, sizeof settings);
  settings.c_iflag = ICRNL | IXON | IUTF8;
  settings.c_oflag = options.output_processing ? (OPOST | ONLCR) : 0;
  settings.c_cflag = CS8 | CREAD;
  settings.c_lflag = ISIG | ICANON | IEXTEN | (options.echo ? (ECHO | ECHOE | ECHOK) : 0);
  settings.c_cc[VINTR] = 3;
  settings.c_cc[VQUIT] = 034;
  settings.c_cc[VERASE] = 0177;
  settings.c_cc[VKILL] = 025;
  settings.c_cc[VEOF] = 4;
  settings.c_cc[VSTART] = 021;
  settings.c_cc[VSTOP] = 023;
  settings.c_cc[VSUSP] = 032;
  settings.c_cc[VMIN] = 1;
  cfsetispeed(&settings, B38400);
  cfsetospeed(&settings, B38400);
  struct winsize size = {};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(options.columns);
  fflush(nullptr);
  pid_t pid = forkpty(master, nullptr, &settings, &size);
  if (pid == 0 && !options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
  if (pid == 0) apply_environment(options);
  if (pid == 0 && options.piped) pipe_input(options.piped_input);
  if (pid == 0 && options.unprivileged) drop_root_rights();
  return pid;
}

}  // namespace

std::unique_ptr<PtySession> PtySession::Exec(const std::vector<std::string>& argv,
                                             const PtyOptions& options) {
  std::vector<char*> list;
  for (const std::string& arg : argv) list.push_back(const_cast<char*>(arg.c_str()));
  list.push_back(nullptr);
  int master = -1;
  pid_t pid = fork_on_pty(options, &master);
  if (pid < 0) return nullptr;
  if (pid == 0) {
    execv(list[0], list.data());
    _exit(127);
  }
  return std::unique_ptr<PtySession>(new PtySession(pid, master));
}

std::unique_ptr<PtySession> PtySession::Run(const std::function<int()>& body,
                                            const PtyOptions& options) {
  int master = -1;
  pid_t pid = fork_on_pty(options, &master);
  if (pid < 0) return nullptr;
  if (pid == 0) {
    int status = body();
    fflush(stdout);
    _exit(status);
  }
  return std::unique_ptr<PtySession>(new PtySession(pid, master));
}

PtySession::~PtySession() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
}

bool PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool PtySession::ReadSome(int timeout_ms) {
  if (closed_) return false;
  struct pollfd fd = {};
  fd.fd = master_;
  fd.events = POLLIN;
  int ready = poll(&fd, 1, timeout_ms);
  if (ready <= 0) return ready == 0 || errno == EINTR;
  char buffer[65536];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) {
    output_.append(buffer, static_cast<size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  closed_ = true;  // EIO: every slave descriptor is closed.
  return false;
}

bool PtySession::WaitFor(std::string_view text, int timeout_ms, size_t from) {
  auto deadline = DeadlineIn(timeout_ms);
  for (;;) {
    if (output_.size() >= from && output_.find(text, from) != std::string::npos) return true;
    int left = RemainingMs(deadline);
    if (left == 0 || !ReadSome(left)) return false;
  }
}

/* /proc/PID/syscall starts with the number of the system call the process is
   blocked in and its first argument in hex ("0 0x0 ..." for read on
   descriptor 0 on x86-64); it says "running" while the process runs. */
bool PtySession::WaitUntilBlockedIn(long call, int fd, int timeout_ms) {
  auto deadline = DeadlineIn(timeout_ms);
  std::string path = "/proc/" + std::to_string(pid_) + "/syscall";
  char expected[48];
  snprintf(expected, sizeof expected, "%ld 0x%x ", call, static_cast<unsigned>(fd));
  const bool drain = call == SYS_read;
  for (;;) {
    if (ReadFile(path).rfind(expected, 0) == 0) return true;
    int left = RemainingMs(deadline);
    if (left == 0) return false;
    int step = left < 5 ? left : 5;
    if (drain) {
      ReadSome(step);
    } else {
      poll(nullptr, 0, step);
    }
  }
}

int PtySession::Wait(int timeout_ms) {
  auto deadline = DeadlineIn(timeout_ms);
  // The terminal is drained while waiting: a child blocked on a full
  // terminal would never exit. A pidfd tells when the child has ended.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  int status = 0;
  bool ended = false;
  while (!ended) {
    int left = RemainingMs(deadline);
    if (left == 0) break;
    struct pollfd fds[2] = {};
    fds[0].fd = closed_ ? -1 : master_;
    fds[0].events = POLLIN;
    fds[1].fd = pidfd;
    fds[1].events = POLLIN;
    if (poll(fds, 2, left) < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) ReadSome(0);
    if (fds[1].revents != 0) ended = waitpid(pid_, &status, 0) == pid_;
  }
  if (pidfd >= 0) close(pidfd);
  if (!ended) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    reaped_ = true;
    return -1;
  }
  reaped_ = true;
  // What the child wrote before it ended is already there to read.
  for (;;) {
    struct pollfd fd = {};
    fd.fd = master_;
    fd.events = POLLIN;
    if (closed_ || poll(&fd, 1, 0) <= 0 || !ReadSome(0)) break;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace tavorin::testing
