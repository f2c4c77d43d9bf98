/*
 * Starts a private Xvfb server for tests and runs X client tools against it. Start finds Xvfb on
 * PATH and forks it with -displayfd naming a pipe, so the server writes the display number it
 * picked. It waits up to 15 s for that line and keeps the pid; the destructor stops the server
 * with SIGTERM, then SIGKILL after 5 s. read_until_end collects pipe output against a deadline for
 * both Start and RunXTool. RunXTool runs one program with DISPLAY replaced and returns its
 * standard output only on exit 0 within the timeout.
 */
#include "testing/x_display.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "testing/deadline.h"
#include "testing/memory_file.h"

namespace tavorin::testing {
namespace {

// Waits for `pid` to end within `timeout_ms`; true when it was reaped.
bool reap_within(pid_t pid, int timeout_ms) {
  auto deadline = DeadlineIn(timeout_ms);
  for (;;) {
    pid_t done = waitpid(pid, nullptr, WNOHANG);
    // A waitpid error other than EINTR, such as no such child, also counts as reaped, since there
    // is nothing left to wait for.
    if (done == pid || (done < 0 && errno != EINTR)) return true;
    if (RemainingMs(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void stop(pid_t pid) {
  kill(pid, SIGTERM);
  if (reap_within(pid, 5000)) return;
  kill(pid, SIGKILL);
  // After SIGKILL the wait blocks until the child is reaped.
  waitpid(pid, nullptr, 0);
}

// Reads what is available on `fd` into `text` until end of input or the
// deadline. Returns false at the deadline.
bool read_until_end(int fd, Clock::time_point deadline, std::string* text,
                    bool stop_at_line_end) {
  for (;;) {
    // The check comes before poll, so a line already read is not waited past.
    if (stop_at_line_end && text->find('\n') != std::string::npos) return true;
    int left = RemainingMs(deadline);
    if (left == 0) return false;
    struct pollfd ready = {};
    ready.fd = fd;
    ready.events = POLLIN;
    int n = poll(&ready, 1, left);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return false;  // the deadline
    // Any other poll error is taken as the end of input, not as the deadline.
    if (n < 0) return true;    // nothing more can be read
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // A read of 0 means every writer has closed the pipe.
    if (got <= 0) return true;
    text->append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

std::unique_ptr<XDisplay> XDisplay::Start(std::string* error) {
  std::string xvfb = FindInPath("Xvfb");
  if (xvfb.empty()) {
    *error = "Xvfb is not installed";
    return nullptr;
  }
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + strerror(errno);
    return nullptr;
  }
  // The server's messages go to an unnamed file, shown only if it fails.
  const char* base = getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/xvfb.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int log = mkostemp(name.data(), O_CLOEXEC);
  // Unlinking at once leaves the log readable through its descriptor and removes it when closed.
  // If mkostemp fails, the server's messages go to /dev/null.
  if (log >= 0) unlink(name.data());

  std::string fd_text = std::to_string(ready[1]);
  std::vector<std::string> args = {xvfb,     "-displayfd", fd_text, "-nolisten",
                                   "tcp",    "-screen",    "0",     "800x600x24"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);

  // Flushing stdio before fork keeps buffered output from being written twice.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    *error = std::string("fork: ") + strerror(errno);
    close(ready[0]);
    close(ready[1]);
    if (log >= 0) close(log);
    return nullptr;
  }
  if (pid == 0) {
    // The server goes with the test process, even if that one is killed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A process group of its own keeps signals sent to the test's group from reaching the server
    // directly.
    setpgid(0, 0);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(log >= 0 ? log : null, 2);
    // Clearing FD_CLOEXEC lets the write end, named by number in the arguments, survive exec.
    fcntl(ready[1], F_SETFD, 0);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Once this copy is closed, a server that exits without writing gives end of input, reported
  // below as "ended without a display".
  close(ready[1]);

  std::string number;
  bool in_time = read_until_end(ready[0], DeadlineIn(15000), &number, true);
  close(ready[0]);
  size_t end = number.find('\n');
  // end == 0 rejects an empty line, which names no display.
  if (!in_time || end == std::string::npos || end == 0) {
    stop(pid);
    *error = std::string(in_time ? "Xvfb ended without a display" : "Xvfb did not start in time");
    if (log >= 0) {
      *error += ": " + ReadAll(log);
      close(log);
    }
    return nullptr;
  }
  if (log >= 0) close(log);
  // The text "1\n" becomes the display ":1".
  return std::unique_ptr<XDisplay>(new XDisplay(pid, ":" + number.substr(0, end)));
}

XDisplay::~XDisplay() { stop(pid_); }

std::string FindInPath(const std::string& name) {
  const char* path = getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // An empty PATH entry stands for the current directory, e.g. "/usr/bin::/bin" tries
    // /usr/bin/Xvfb, ./Xvfb, then /bin/Xvfb.
    std::string full = (dir.empty() ? std::string(".") : dir) + "/" + name;
    struct stat info;
    if (stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(full.c_str(), X_OK) == 0) {
      return full;
    }
    if (colon == std::string::npos) return std::string();
    start = colon + 1;
  }
}

std::string RunXTool(const std::string& display, const std::vector<std::string>& argv,
                     int timeout_ms) {
  // argv.at throws std::out_of_range when argv is empty.
  std::string program = FindInPath(argv.at(0));
  if (program.empty()) return std::string();
  std::vector<std::string> args = argv;
  std::vector<char*> list;
  for (std::string& arg : args) list.push_back(&arg[0]);
  list.push_back(nullptr);
  std::string display_entry = "DISPLAY=" + display;
  std::vector<char*> env;
  // The parent's environment is copied without its DISPLAY entries, and this display's entry is
  // added last.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (strncmp(*entry, "DISPLAY=", 8) != 0) env.push_back(*entry);
  }
  env.push_back(&display_entry[0]);
  env.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return std::string();
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    close(out[0]);
    close(out[1]);
    return std::string();
  }
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(null, 2);
    execve(program.c_str(), list.data(), env.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  bool in_time = read_until_end(out[0], DeadlineIn(timeout_ms),
                                &text, false);
  close(out[0]);
  // A tool still running at the deadline is killed, so the waitpid below cannot block.
  if (!in_time) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // Missing program, pipe or fork failure, timeout and non-zero exit all give an empty string,
  // like a successful tool that printed nothing.
  return in_time && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

}  // namespace tavorin::testing
