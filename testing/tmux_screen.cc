/*
 * Runs a program inside a private tmux server and reads back what its terminal shows. Start sends
 * one tmux command line that starts the server and a detached session. It then opens the pane's
 * terminal device, so that Resize and WaitForRawMode can read the size and mode directly. Every
 * other action goes through Tmux, which forks one tmux client with this screen's socket and the
 * fixed environment, collects its standard output through a pipe, and reports success only on exit
 * status 0. WaitFor polls Now every 5 ms, and the destructor kills the server.
 */
#include "testing/tmux_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "testing/terminal_session.h"

namespace tavorin::testing {
namespace {

/* A name no other test process uses: the process id and a count. */
std::string SocketName() {
  // A static atomic count keeps names distinct within one process, across threads too, e.g.
  // "tavorin-4321-0" then "tavorin-4321-1".
  static std::atomic<int> count{0};
  return "tavorin-" + std::to_string(getpid()) + "-" + std::to_string(count++);
}

/* The rows with their trailing blanks cut and the blank rows at the bottom
   left out. */
std::string Trimmed(const std::string& capture) {
  // Worked case: "ab  \n   \n" gives rows "ab\n\n" and, after the bottom blank rows are cut, "ab".
  std::string rows;
  size_t start = 0;
  while (start < capture.size()) {
    size_t end = capture.find('\n', start);
    if (end == std::string::npos) end = capture.size();
    std::string row = capture.substr(start, end - start);
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
    // is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    rows += row + "\n";
    start = end + 1;
  }
  while (!rows.empty() && rows.back() == '\n') rows.pop_back();
  return rows;
}

}  // namespace

std::unique_ptr<TmuxScreen> TmuxScreen::Start(const std::vector<std::string>& argv, int width,
                                              int height, const std::string& locale) {
  std::unique_ptr<TmuxScreen> screen(new TmuxScreen(SocketName()));
  const char* path = getenv("PATH");
  // environment_ is the entire environment of every tmux client run by Tmux; PATH falls back to
  // /usr/bin:/bin when unset.
  screen->environment_ = {std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"),
                          "LC_ALL=" + locale, "TERM=xterm", "HOME=/", "SHELL=/bin/sh"};
  // The ";" arguments chain tmux commands in one client, so the options are set globally before
  // the session exists. "--" keeps argv entries that begin with "-" from being read as tmux
  // options.
  std::vector<std::string> args = {"start-server", ";", "set", "-g", "scroll-on-clear", "off",
                                   ";", "set", "-g", "status", "off", ";",
                                   "new-session", "-d", "-x", std::to_string(width), "-y",
                                   std::to_string(height), "-e", "LC_ALL=" + locale, "--"};
  args.insert(args.end(), argv.begin(), argv.end());
  // On failure the unique_ptr still runs the destructor, so the server started here is killed.
  if (!screen->Tmux(args)) return nullptr;
  std::string tty;
  if (!screen->Tmux({"display", "-p", "#{pane_tty}"}, &tty)) return nullptr;
  while (!tty.empty() && tty.back() == '\n') tty.pop_back();
  // O_NOCTTY keeps the pane's terminal from becoming the test process's controlling terminal; the
  // descriptor serves only ioctl queries.
  screen->tty_ = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (screen->tty_ < 0) return nullptr;
  return screen;
}

TmuxScreen::~TmuxScreen() {
  // This also runs when Start failed part way; tty_ is then -1 and is not closed.
  Tmux({"kill-server"});
  if (tty_ >= 0) close(tty_);
}

/* tmux with the screen's own socket, no configuration file and the plain
   environment; true when it exits with status 0. */
bool TmuxScreen::Tmux(const std::vector<std::string>& args, std::string* out) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  std::vector<std::string> all = {"tmux", "-L", socket_, "-f", "/dev/null"};
  all.insert(all.end(), args.begin(), args.end());
  pid_t pid = fork();
  if (pid == 0) {
    // dup2 does not carry O_CLOEXEC over, so the write end survives exec only as standard output.
    dup2(pipe_fds[1], 1);
    std::vector<char*> list;
    for (std::string& arg : all) list.push_back(arg.data());
    list.push_back(nullptr);
    std::vector<char*> env;
    for (std::string& e : environment_) env.push_back(e.data());
    env.push_back(nullptr);
    execvpe("tmux", list.data(), env.data());
    // _exit after a failed exec skips the parent's atexit handlers and the stdio buffers copied by
    // fork.
    _exit(127);
  }
  // Without closing the parent's write end, read would never see end of input.
  close(pipe_fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  // out is filled even when tmux exits with a non-zero status.
  if (out != nullptr) *out = text;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool TmuxScreen::Type(std::string_view bytes) {
  // With -H each argument is one byte in hex, e.g. "\x1b[A" becomes "1b" "5b" "41", so no byte is
  // read as a tmux key name.
  std::vector<std::string> args = {"send-keys", "-H"};
  char hex[3];
  for (char c : bytes) {
    // The unsigned char cast keeps a byte such as 0xe9 as "e9"; a sign-extended value would be cut
    // to "ff" by the 3-byte buffer.
    snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    args.emplace_back(hex);
  }
  return Tmux(args);
}

/* tmux shows its own rewrap of the rows at once, but may tell the program
   (the terminal's size, and so SIGWINCH) a little later: the resize is
   done when the terminal has the new width, so that keys typed next come
   after the program learnt of it. */
bool TmuxScreen::Resize(int width) {
  if (!Tmux({"resize-window", "-x", std::to_string(width)})) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(10000);
  for (;;) {
    struct winsize size;
    if (ioctl(tty_, TIOCGWINSZ, &size) == 0 && size.ws_col == width) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // poll with no descriptors serves as a 5 ms sleep between size checks.
    poll(nullptr, 0, 5);
  }
}

bool TmuxScreen::WaitForRawMode(int timeout_ms) {
  return testing::WaitForRawMode(tty_, timeout_ms);
}

Shown TmuxScreen::All() {
  Shown shown = Now();
  std::string capture;
  // "-S -" starts the capture at the oldest history row; if it fails, the rows captured by Now are
  // kept.
  if (Tmux({"capture-pane", "-p", "-S", "-"}, &capture)) shown.rows = Trimmed(capture);
  return shown;
}

Shown TmuxScreen::Now() {
  Shown shown;
  std::string capture;
  std::string cursor;
  // Rows and cursor come from separate tmux calls and may belong to different moments; WaitFor
  // only accepts a poll where both match.
  if (Tmux({"capture-pane", "-p"}, &capture)) shown.rows = Trimmed(capture);
  if (Tmux({"display", "-p", "#{cursor_x} #{cursor_y}"}, &cursor)) {
    // x and y stay -1 when the query or its parsing fails.
    sscanf(cursor.c_str(), "%d %d", &shown.x, &shown.y);
  }
  return shown;
}

::testing::AssertionResult TmuxScreen::WaitFor(std::string_view rows, int x, int y,
                                               int timeout_ms) {
  // The screen is checked at least once, even with a timeout of 0.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    Shown now = Now();
    if (now.rows == rows && now.x == x && now.y == y) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() >= deadline) {
      return ::testing::AssertionFailure()
             << "the screen shows\n" << now.rows << "\nwith the cursor at " << now.x << ","
             << now.y << "; expected\n" << rows << "\nwith the cursor at " << x << "," << y;
    }
    poll(nullptr, 0, 5);
  }
}

}  // namespace tavorin::testing
