// A child process on a real pseudo-terminal, for tests of terminal behaviour.
//
// The child's standard input, output and error are the terminal's slave side;
// the test writes key bytes to the master side and reads what the child
// writes. Reads wait with poll() and a deadline: a test never sleeps.
#ifndef TAVORIN_TESTING_PTY_SESSION_H_
#define TAVORIN_TESTING_PTY_SESSION_H_

#include <sys/syscall.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavorin::testing {

// How the child's terminal and process are set up. Built by name, one
// chained setter an option, so that no option is ever taken for another:
//   PtySession::Exec(argv, PtyOptions().Cwd(dir.path()).Columns(40));
struct PtyOptions {
  // User-provided, so that the options cannot be given as a list of values.
  PtyOptions() {}

  // Terminal settings of the slave side. By default the terminal neither
  // echoes input nor turns "\n" into "\r\n" on output, so that the output
  // read is exactly the bytes the child wrote. Input is in canonical mode,
  // as at a shell prompt (Enter, sent as "\r", reaches the child as "\n").
  bool echo = false;
  bool output_processing = false;
  // The terminal's width in columns (it has 24 lines).
  int columns = 80;
  // Working directory of the child; empty keeps the test's own.
  std::string cwd;
  // Environment changes made in the child before it runs: variables to
  // remove (names), then variables to set ("NAME=value").
  std::vector<std::string> unset_env = {};
  std::vector<std::string> set_env = {};
  // When set, standard input is a pipe holding this text, then end of
  // input (as in `printf ... | program`); output stays on the terminal.
  // The text must fit in the pipe (64 KiB): it is written before the start.
  bool piped = false;
  std::string piped_input;
  // When the test runs as root, the child runs as the unprivileged user
  // nobody, so that file permissions apply to it (status 125 when the
  // rights cannot be dropped).
  bool unprivileged = false;

  // The setters, one an option above; each returns the options, for the
  // next. Unset and Set add to what earlier calls gave.
  PtyOptions& Echo() { echo = true; return *this; }
  PtyOptions& OutputProcessing() { output_processing = true; return *this; }
  PtyOptions& Columns(int width) { columns = width; return *this; }
  PtyOptions& Cwd(std::string dir) { cwd = std::move(dir); return *this; }
  PtyOptions& Unset(const std::vector<std::string>& names) {
    unset_env.insert(unset_env.end(), names.begin(), names.end());
    return *this;
  }
  PtyOptions& Set(const std::vector<std::string>& entries) {
    set_env.insert(set_env.end(), entries.begin(), entries.end());
    return *this;
  }
  PtyOptions& PipedInput(std::string text) {
    piped = true;
    piped_input = std::move(text);
    return *this;
  }
  PtyOptions& Unprivileged() { unprivileged = true; return *this; }
};

class PtySession {
 public:
  // Runs `argv` (argv[0] is the path of the program) on a new terminal.
  static std::unique_ptr<PtySession> Exec(const std::vector<std::string>& argv,
                                          const PtyOptions& options = {});
  // Runs `body` in a forked child on a new terminal; its return value is the
  // exit status (standard output is flushed first).
  static std::unique_ptr<PtySession> Run(const std::function<int()>& body,
                                         const PtyOptions& options = {});
  ~PtySession();

  // Writes bytes to the terminal, as typed keys.
  bool Send(std::string_view bytes);
  // Reads until `text` appears in the output (anywhere after byte `from`) or
  // `timeout_ms` passes. Returns whether it appeared.
  bool WaitFor(std::string_view text, int timeout_ms = 10000, size_t from = 0);
  // Waits until the child is blocked in the system call numbered `call`
  // (SYS_read, SYS_write) on descriptor `fd`, as /proc tells, or
  // `timeout_ms` passes; returns whether it is. While it waits for a read
  // the output is drained, so the child cannot block writing instead; while
  // it waits for a write nothing is read, so a full terminal stays full.
  bool WaitUntilBlockedIn(long call, int fd, int timeout_ms = 10000);
  // The same for a read of standard input: the way to show that a program
  // waits for a key rather than going on.
  bool WaitUntilReadingInput(int timeout_ms = 10000) {
    return WaitUntilBlockedIn(SYS_read, 0, timeout_ms);
  }
  // Reads until the child closes the terminal, then reaps it. Returns the
  // exit status, 128 + signal number when a signal ended it, or -1 when it
  // did not end in time (it is then killed).
  int Wait(int timeout_ms = 10000);
  // Everything read so far.
  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }
  int master() const { return master_; }

 private:
  PtySession(pid_t pid, int master) : pid_(pid), master_(master) {}
  // Reads what is available within `timeout_ms`; false at end of output.
  bool ReadSome(int timeout_ms);

  pid_t pid_;
  int master_;
  bool closed_ = false;
  bool reaped_ = false;
  std::string output_;
};

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_PTY_SESSION_H_
