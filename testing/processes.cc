/*
 * Starts a program in a forked child that leads its own process group, and watches and ends
 * processes through /proc. StartedProgram forks in its constructor. Wait reaps the child against a
 * deadline. The destructor kills the whole tree and reaps the leader unless Wait already has. The
 * /proc helpers share ProcessStat for a process's state and parent.
 */
#include "testing/processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "testing/deadline.h"
#include "testing/temp_dir.h"

namespace tavorin::testing {
namespace {

// The pointers point into `texts`, so it must outlive the list and must not be resized. The final
// null ends the exec-style array.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(&text[0]);
  list.push_back(nullptr);
  return list;
}

}  // namespace

bool PollUntil(const std::function<bool()>& done, int timeout_ms) {
  auto deadline = DeadlineIn(timeout_ms);
  for (;;) {
    if (done()) return true;
    if (RemainingMs(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string ProcPath(pid_t pid, const char* entry) {
  return "/proc/" + std::to_string(pid) + "/" + entry;
}

std::string ReadLink(const std::string& path) {
  char buffer[4096];
  ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

/* /proc/PID/cmdline holds the arguments, each ended by a NUL byte. */
std::vector<std::string> CommandLine(pid_t pid) {
  std::string all = ReadFile(ProcPath(pid, "cmdline"));
  std::vector<std::string> args;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    // A last argument without its NUL is still taken: "a\0b" gives {a, b}, the same as "a\0b\0".
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

/* /proc/PID/stat is "PID (NAME) STATE PPID ...": the name may hold spaces
   and ')', so the fields are read after its last ')'. */
bool ProcessStat(pid_t pid, char* state, pid_t* parent) {
  std::string stat = ReadFile(ProcPath(pid, "stat"));
  size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return false;
  int ppid = 0;
  // For "12 (a) b) S 1 ..." the last ')' leads to state S and parent 1.
  if (sscanf(stat.c_str() + name_end + 1, " %c %d", state, &ppid) != 2) return false;
  *parent = ppid;
  return true;
}

bool Alive(pid_t pid) {
  char state = 0;
  pid_t parent = 0;
  // Zombie (Z) and dead (X) states count as ended, as does a process whose stat can no longer be
  // read.
  return ProcessStat(pid, &state, &parent) && state != 'Z' && state != 'X';
}

/* Every process's parent is read once, then the tree is walked breadth
   first from `root`. */
std::vector<pid_t> Descendants(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return {};
  while (struct dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long number = strtol(entry->d_name, &end, 10);
    if (*end != '\0' || number <= 0) continue;
    pid_t pid = static_cast<pid_t>(number);
    char state = 0;
    pid_t parent = 0;
    // Zombies are not recorded, so none is returned.
    if (ProcessStat(pid, &state, &parent) && state != 'Z') children.emplace(parent, pid);
  }
  closedir(proc);
  std::vector<pid_t> found = {root};
  for (size_t i = 0; i < found.size(); ++i) {
    auto range = children.equal_range(found[i]);
    for (auto it = range.first; it != range.second; ++it) found.push_back(it->second);
  }
  found.erase(found.begin());
  return found;
}

/* The processes below are found before anything is killed: once `leader`
   is gone, they no longer hang below it. */
void EndProcessTree(pid_t leader) {
  std::vector<pid_t> below = Descendants(leader);
  for (pid_t pid : below) kill(pid, SIGKILL);
  // The negative pid sends SIGKILL to every process in the leader's group, leader included;
  // setpgid in the child made that group its own.
  kill(-leader, SIGKILL);
  // Waits at most 5 seconds, checking only the descendants found before the kill.
  PollUntil([&] {
    for (pid_t pid : below) {
      if (Alive(pid)) return false;
    }
    return true;
  }, 5000);
}

std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    // An inherited variable whose name is in `changes` is dropped and the new value is appended at
    // the end, so a changed name is not listed twice.
    if (changes.count(text.substr(0, text.find('='))) == 0) env.push_back(text);
  }
  for (const auto& change : changes) env.push_back(change.first + "=" + change.second);
  return env;
}

/* Whatever happens to the test, the program (and whatever it becomes) does
   not outlive it. */
void ExecProgram(std::vector<std::string> argv, std::vector<std::string> env) {
  // Asks the kernel to send SIGKILL when the parent thread ends. The setting is kept across the
  // exec below.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  std::vector<char*> args = pointers(argv);
  std::vector<char*> vars = pointers(env);
  // A bare name is searched for along the PATH given in `env`, which is set in this process's
  // environment first.
  if (argv[0].find('/') == std::string::npos) {
    for (const std::string& var : env) {
      if (var.compare(0, 5, "PATH=") == 0) setenv("PATH", var.c_str() + 5, 1);
    }
    execvpe(args[0], args.data(), vars.data());
  } else {
    execve(args[0], args.data(), vars.data());
  }
}

StartedProgram::StartedProgram(const std::vector<std::string>& argv,
                               const std::vector<std::string>& env, const std::string& cwd,
                               const std::string& input, const std::string& output,
                               const std::function<bool()>& prepare) {
  fflush(nullptr);
  pid_ = fork();
  // The parent keeps the pid and returns at once. A failed fork leaves pid_ negative, which the
  // destructor ignores.
  if (pid_ != 0) return;
  setpgid(0, 0);
  int in = open(input.c_str(), O_RDONLY);
  int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // 126 means a redirection or the directory change failed, 125 that `prepare` returned false, and
  // 127 that exec failed.
  if (in < 0 || out < 0 || chdir(cwd.c_str()) != 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  if (prepare && !prepare()) _exit(125);
  ExecProgram(argv, env);
  _exit(127);
}

StartedProgram::~StartedProgram() {
  if (pid_ <= 0) return;
  // Only a child that Wait has not reaped is killed and then reaped here.
  if (!reaped_) EndProcessTree(pid_);
  if (!reaped_) waitpid(pid_, nullptr, 0);
}

int StartedProgram::Wait(int timeout_ms) {
  int status = 0;
  bool ended = PollUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeout_ms);
  if (!ended) return -1;
  reaped_ = true;
  // signal_ records the ending signal, or 0 for a normal exit. A child ended by a signal returns
  // -1.
  signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tavorin::testing
