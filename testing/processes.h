// Processes a test follows from outside, through /proc: what a process runs,
// with which arguments, where, below which parent; waiting for a change no
// stream reports; starting a program off any terminal and ending it with
// everything it started.
#ifndef TAVORIN_TESTING_PROCESSES_H_
#define TAVORIN_TESTING_PROCESSES_H_

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tavorin::testing {

// Checks `done` every few milliseconds until it holds or `timeout_ms`
// passes; returns whether it held. For changes that no stream reports (a
// process's state in /proc, a file another process writes).
bool PollUntil(const std::function<bool()>& done, int timeout_ms = 10000);

// The path of `entry` in the /proc directory of `pid` ("exe", "fd/1").
std::string ProcPath(pid_t pid, const char* entry);
// The target of a symbolic link; empty when it is none.
std::string ReadLink(const std::string& path);
// The argument list a process was started with; empty once it is gone.
std::vector<std::string> CommandLine(pid_t pid);
// Whether two paths name the same file (a link in /proc names its target).
bool SameFile(const std::string& a, const std::string& b);
// The state letter and parent of a process; false when it is gone.
bool ProcessStat(pid_t pid, char* state, pid_t* parent);
// Whether `pid` exists and is neither a zombie nor dead.
bool Alive(pid_t pid);
// Every living process below `root`, children before grandchildren.
std::vector<pid_t> Descendants(pid_t root);
// Kills the processes below `leader` (waiting until they are gone: they
// need not be the test's children), then the process group `leader` heads.
void EndProcessTree(pid_t leader);

// The test's environment with the variables of `changes` set to their values.
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes);
// Replaces the current (forked) process with `argv` in the environment
// `env`, as a shell would start it: by its path, or searched in the PATH of
// `env` when argv[0] holds no "/". The program dies with the test. Returns
// only when the program cannot be started.
void ExecProgram(std::vector<std::string> argv, std::vector<std::string> env);

// A program started with standard input from the file `input` and standard
// output and error into the file `output`: on no terminal. Its process
// heads a process group of its own; it and everything it started go when
// the object goes.
class StartedProgram {
 public:
  // `prepare`, run in the child before the program starts, returns false
  // when it could not do its part: the child then ends with status 125.
  StartedProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& cwd, const std::string& input, const std::string& output,
                 const std::function<bool()>& prepare = nullptr);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status once the process ends, or -1 when it does not end
  // within `timeout_ms` or a signal ends it.
  int Wait(int timeout_ms = 10000);
  // The signal that ended the process, once Wait has seen it end; 0 when it
  // exited.
  int signal() const { return signal_; }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int signal_ = 0;
};

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_PROCESSES_H_
