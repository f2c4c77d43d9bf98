// A child on a pseudo-terminal whose terminal settings the test watches: it
// reads them before the child first touches them, waits for the raw mode of
// a key read, and checks at the end that the child left them as found.
#ifndef TAVORIN_TESTING_TERMINAL_SESSION_H_
#define TAVORIN_TESTING_TERMINAL_SESSION_H_

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "testing/pty_session.h"

namespace tavorin::testing {

// In a child started by TerminalSession::Run: waits for the test's go (a
// line feed), so that the test has read the settings before the child runs.
void WaitForGo();

// Whether two terminal settings are the same in every field a program sees.
bool SameSettings(const struct termios& a, const struct termios& b);

// Waits until the terminal of `fd` (a pseudo-terminal master or slave) is in
// raw mode, that is until a child waits in getch, or `timeout_ms` passes.
bool WaitForRawMode(int fd, int timeout_ms = 10000);

class TerminalSession {
 public:
  // Runs `body` in a forked child on a new terminal; the child first waits
  // for the go (WaitForGo), which the session gives once it has read the
  // settings. Null when the terminal cannot be set up.
  static std::unique_ptr<TerminalSession> Run(const std::function<int()>& body,
                                              const PtyOptions& options = {});
  // Runs the program `argv` (argv[0] is its path) the same way: it starts
  // only once the settings have been read.
  static std::unique_ptr<TerminalSession> Exec(const std::vector<std::string>& argv,
                                               const PtyOptions& options = {});
  ~TerminalSession();

  // Whether the terminal is now as the session found it before the child
  // ran (the child may have ended: the session keeps a slave descriptor).
  ::testing::AssertionResult SettingsAsFound() const;
  // Waits until the child reads a key in raw mode.
  bool WaitForRawMode(int timeout_ms = 10000) const;
  // The terminal's settings now, through the session's slave descriptor.
  bool Settings(struct termios* now) const;

  // Typing and reading, as PtySession does them.
  bool Send(std::string_view bytes) { return pty_->Send(bytes); }
  bool WaitFor(std::string_view text, int timeout_ms = 10000, size_t from = 0) {
    return pty_->WaitFor(text, timeout_ms, from);
  }
  bool WaitUntilReadingInput(int timeout_ms = 10000) {
    return pty_->WaitUntilReadingInput(timeout_ms);
  }
  bool WaitUntilBlockedIn(long call, int fd, int timeout_ms = 10000) {
    return pty_->WaitUntilBlockedIn(call, fd, timeout_ms);
  }
  int Wait(int timeout_ms = 10000) { return pty_->Wait(timeout_ms); }
  const std::string& output() const { return pty_->output(); }
  pid_t pid() const { return pty_->pid(); }

 private:
  TerminalSession(std::unique_ptr<PtySession> pty, int slave, const struct termios& found)
      : pty_(std::move(pty)), slave_(slave), found_(found) {}
  static std::unique_ptr<TerminalSession> Start(std::unique_ptr<PtySession> pty);

  std::unique_ptr<PtySession> pty_;
  int slave_;
  struct termios found_;
};

// The dialogue with a program at a terminal: each prompt is looked for after
// the previous one, and keys are typed only once the program waits for a
// key in raw mode, so that none reaches the terminal's line discipline.
class Dialogue {
 public:
  explicit Dialogue(TerminalSession& session) : session_(session) {}
  // Waits for `text` after what was already seen.
  ::testing::AssertionResult See(std::string_view text);
  // Waits for `prompt`, then types `keys` once the program waits for a key.
  ::testing::AssertionResult Answer(std::string_view prompt, std::string_view keys);

 private:
  TerminalSession& session_;
  size_t from_ = 0;
};

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_TERMINAL_SESSION_H_
