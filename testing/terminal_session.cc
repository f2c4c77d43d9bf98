/*
 * Wraps a PtySession so that a test can watch the terminal settings. Start opens a slave
 * descriptor of its own, stores the settings found, and only then sends the line feed that
 * WaitForGo in the child waits for, so the child cannot change them first. SettingsAsFound
 * compares the current settings with that copy at the end. Dialogue walks through the output with
 * a moving offset and types keys only once WaitForRawMode sees canonical mode switched off.
 */
#include "testing/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "testing/deadline.h"

namespace tavorin::testing {

/* Reads the go byte by byte, so that nothing typed after it is taken. */
void WaitForGo() {
  char c = 0;
  // The loop also stops at end of input or a read error, so a terminal that closes does not hang
  // the child.
  while (read(0, &c, 1) == 1 && c != '\n') {
  }
}

bool SameSettings(const struct termios& a, const struct termios& b) {
  // Compares the four flag words, all NCCS control characters and both speeds.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc) &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

/* Polls every millisecond: a change of settings sends no event to wait on. */
bool WaitForRawMode(int fd, int timeout_ms) {
  auto deadline = DeadlineIn(timeout_ms);
  for (;;) {
    struct termios settings;
    // Raw mode is taken to mean ICANON is clear; when tcgetattr fails the loop simply tries again
    // until the deadline.
    if (tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ICANON) == 0) return true;
    if (RemainingMs(deadline) == 0) return false;
    // poll with no descriptors only sleeps for 1 ms.
    poll(nullptr, 0, 1);
  }
}

std::unique_ptr<TerminalSession> TerminalSession::Run(const std::function<int()>& body,
                                                      const PtyOptions& options) {
  return Start(PtySession::Run(
      [&body] {
        WaitForGo();
        return body();
      },
      options));
}

std::unique_ptr<TerminalSession> TerminalSession::Exec(const std::vector<std::string>& argv,
                                                       const PtyOptions& options) {
  return Run(
      [&argv] {
        std::vector<char*> list;
        for (const std::string& arg : argv) list.push_back(const_cast<char*>(arg.c_str()));
        list.push_back(nullptr);
        // execv returns only on failure; 127 then becomes the child's exit status.
        execv(list[0], list.data());
        return 127;
      },
      options);
}

/* The session's own slave descriptor keeps the terminal readable after the
   child has ended; the settings are read through it before the go. */
std::unique_ptr<TerminalSession> TerminalSession::Start(std::unique_ptr<PtySession> pty) {
  if (pty == nullptr) return nullptr;
  const char* name = ptsname(pty->master());
  // O_NOCTTY keeps the test process from taking this terminal as its controlling terminal.
  int slave = name == nullptr ? -1 : open(name, O_RDWR | O_NOCTTY);
  if (slave < 0) return nullptr;
  struct termios found;
  // The "\n" sent here is the go, so the settings stored were read before the child could touch
  // them.
  if (tcgetattr(slave, &found) != 0 || !pty->Send("\n")) {
    close(slave);
    return nullptr;
  }
  return std::unique_ptr<TerminalSession>(new TerminalSession(std::move(pty), slave, found));
}

TerminalSession::~TerminalSession() { close(slave_); }

bool TerminalSession::Settings(struct termios* now) const { return tcgetattr(slave_, now) == 0; }

bool TerminalSession::WaitForRawMode(int timeout_ms) const {
  return testing::WaitForRawMode(slave_, timeout_ms);
}

/* Names the flags that differ, so that a failure says what was left. */
::testing::AssertionResult TerminalSession::SettingsAsFound() const {
  struct termios now;
  if (!Settings(&now)) return ::testing::AssertionFailure() << "the settings cannot be read";
  if (SameSettings(found_, now)) return ::testing::AssertionSuccess();
  char flags[160];
  snprintf(flags, sizeof flags, "c_lflag %#x -> %#x, c_iflag %#x -> %#x, c_oflag %#x -> %#x",
           found_.c_lflag, now.c_lflag, found_.c_iflag, now.c_iflag, found_.c_oflag, now.c_oflag);
  return ::testing::AssertionFailure() << "the terminal was not left as found: " << flags;
}

::testing::AssertionResult Dialogue::See(std::string_view text) {
  if (!session_.WaitFor(text, 10000, from_)) {
    return ::testing::AssertionFailure() << "no \"" << text << "\" in: " << session_.output();
  }
  // WaitFor found the text at or after from_, so find cannot return npos here; from_ moves past
  // the match, and the next See looks only after it.
  from_ = session_.output().find(text, from_) + text.size();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Dialogue::Answer(std::string_view prompt, std::string_view keys) {
  ::testing::AssertionResult seen = See(prompt);
  if (!seen) return seen;
  // Typing before canonical mode is off would let the line discipline buffer or echo the keys.
  if (!session_.WaitForRawMode()) {
    return ::testing::AssertionFailure() << "no key read after \"" << prompt << "\"";
  }
  if (!session_.Send(keys)) return ::testing::AssertionFailure() << "the keys were not sent";
  return ::testing::AssertionSuccess();
}

}  // namespace tavorin::testing
