// The test side of cutting_terminal.py: commands on a pipe, answers read
// back line by line with a deadline.
#include "testing/cutting_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "testing/deadline.h"

namespace tavorin::testing {
namespace {

// How long ReadLine waits for one answer line from the emulator, in milliseconds.
constexpr int kAnswerMs = 10000;

// Two lowercase hex digits per byte, high nibble first: the byte 0x1B becomes "1b".
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// Reads two digits at a time as base-16 numbers. A final lone digit is not read, so "41420" gives
// 0x41 0x42.
std::string Unhex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

}  // namespace

std::unique_ptr<CuttingScreen> CuttingScreen::Start(const std::vector<std::string>& argv,
                                                    int width, int height,
                                                    const std::string& locale) {
  int to[2];
  int from[2];
  // With close-on-exec pipes, the emulator keeps only the copies that dup2 puts on its standard
  // input and output.
  if (pipe2(to, O_CLOEXEC) != 0) return nullptr;
  if (pipe2(from, O_CLOEXEC) != 0) return nullptr;
  pid_t pid = fork();
  if (pid < 0) return nullptr;
  if (pid == 0) {
    dup2(to[0], 0);
    dup2(from[1], 1);
    // Only PATH comes from the test's environment, or /usr/bin:/bin when it is unset. Every other
    // variable is fixed here.
    const char* path = getenv("PATH");
    std::string path_entry = std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin");
    std::vector<std::string> env = {path_entry, "LC_ALL=" + locale, "TERM=xterm", "HOME=/",
                                    "SHELL=/bin/sh"};
    std::vector<std::string> args = {"/usr/bin/python3", TAVORIN_CUTTING_TERMINAL,
                                     std::to_string(width), std::to_string(height)};
    args.insert(args.end(), argv.begin(), argv.end());
    std::vector<char*> arg_pointers;
    for (std::string& a : args) arg_pointers.push_back(a.data());
    arg_pointers.push_back(nullptr);
    std::vector<char*> env_pointers;
    for (std::string& e : env) env_pointers.push_back(e.data());
    env_pointers.push_back(nullptr);
    // Reaching this line means execve failed, which is reported as status 127.
    execve(arg_pointers[0], arg_pointers.data(), env_pointers.data());
    _exit(127);
  }
  close(to[0]);
  close(from[1]);
  std::unique_ptr<CuttingScreen> screen(new CuttingScreen());
  screen->pid_ = pid;
  screen->to_ = to[1];
  screen->from_ = from[0];
  std::string line;
  // A first raw query must be answered before the screen is handed out. An emulator that never
  // answers gives null.
  if (!screen->Command("raw") || !screen->ReadLine(&line)) return nullptr;
  return screen;
}

// The pipes are closed, then SIGTERM and waitpid leave the emulator ended and reaped.
CuttingScreen::~CuttingScreen() {
  if (to_ >= 0) close(to_);
  if (from_ >= 0) close(from_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

bool CuttingScreen::Command(const std::string& line) {
  std::string text = line + "\n";
  return write(to_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Answers can arrive split or several at once, so bytes past the first newline stay in buffered_
// for the next call.
bool CuttingScreen::ReadLine(std::string* line) {
  Clock::time_point deadline = DeadlineIn(kAnswerMs);
  for (;;) {
    size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      *line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return true;
    }
    struct pollfd p = {from_, POLLIN, 0};
    // Every wait takes what is left of one deadline for the whole line, so a slowly arriving line
    // still fails after kAnswerMs. A timeout or poll error gives false.
    if (poll(&p, 1, RemainingMs(deadline)) <= 0) return false;
    char chunk[4096];
    ssize_t n = read(from_, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffered_.append(chunk, static_cast<size_t>(n));
  }
}

bool CuttingScreen::Type(std::string_view bytes) { return Command("type " + Hex(bytes)); }
bool CuttingScreen::Resize(int width) { return Command("resize " + std::to_string(width)); }
bool CuttingScreen::Silent() { return Command("silent"); }

bool CuttingScreen::WaitForRawMode(int timeout_ms) {
  Clock::time_point deadline = DeadlineIn(timeout_ms);
  std::string line;
  // Each pass asks again and reads one answer. The loop ends at "raw 1", at the deadline, or at a
  // failed command or read.
  while (Command("raw") && ReadLine(&line)) {
    if (line == "raw 1") return true;
    if (Clock::now() >= deadline) return false;
    poll(nullptr, 0, 5);  // between two looks, as TmuxScreen does
  }
  return false;
}

Shown CuttingScreen::Now() {
  Shown shown;
  std::string rows;
  std::string cursor;
  // show yields two lines: the rows in hex, then the cursor as two numbers. If either line is
  // missing, an untouched Shown is returned.
  if (!Command("show") || !ReadLine(&rows) || !ReadLine(&cursor)) return shown;
  shown.rows = Unhex(rows);
  sscanf(cursor.c_str(), "%d %d", &shown.x, &shown.y);
  return shown;
}

::testing::AssertionResult CuttingScreen::WaitFor(std::string_view rows, int x, int y,
                                                  int timeout_ms) {
  // Polls every 5 ms until the rows and cursor all match. On timeout, the last screen seen goes
  // into the failure message.
  Clock::time_point deadline = DeadlineIn(timeout_ms);
  Shown shown;
  for (;;) {
    shown = Now();
    if (shown.rows == rows && shown.x == x && shown.y == y) return ::testing::AssertionSuccess();
    if (Clock::now() >= deadline) break;
    poll(nullptr, 0, 5);
  }
  return ::testing::AssertionFailure() << "the screen shows:\n" << shown.rows << "\ncursor at ("
                                       << shown.x << ", " << shown.y << ")";
}

}  // namespace tavorin::testing
