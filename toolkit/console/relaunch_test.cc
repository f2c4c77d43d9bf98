// The terminal relaunch for real: the built program with a real xterm on a
// private X server, followed through /proc: xterm's argument list, the copy
// (same file, absolute path, start directory, arguments, banner), keys typed
// into the window, and the copy's status returned. xterm logs what it shows
// (X resources through XENVIRONMENT), which is how the tests read it. Where
// no display is needed, a stand-in is mounted over /usr/bin/xterm.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "toolkit/console/console.h"
#include "testing/child_process.h"
#include "testing/processes.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"
#include "testing/x_display.h"

namespace {

// The test support's names: processes, terminals, files and displays.
using namespace tavorin::testing;
namespace fs = std::filesystem;

const char kXterm[] = "/usr/bin/xterm";
const char kProgram[] = TAVORIN_PROGRAM;
const char kStandin[] = TAVORIN_STANDIN_XTERM;

// --- The window ------------------------------------------------------------------

// Types into the window of xterm process `xterm`, as at its keyboard: the
// bytes go to xterm's own end of the window's terminal (its /dev/ptmx), a
// copy of which is taken from xterm with pidfd_getfd. Typing needs the right
// to trace xterm (a child of the test, so the test's own user will do).
class WindowKeyboard {
 public:
  explicit WindowKeyboard(pid_t xterm) {
    DIR* fds = opendir(ProcPath(xterm, "fd").c_str());
    if (fds == nullptr) return;
    int number = -1;
    while (struct dirent* entry = readdir(fds)) {
      std::string target = ReadLink(ProcPath(xterm, "fd/") + entry->d_name);
      if (target == "/dev/ptmx" || target == "/dev/pts/ptmx") number = atoi(entry->d_name);
    }
    closedir(fds);
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, xterm, 0));
    if (number < 0 || pidfd < 0) return;
    fd_ = static_cast<int>(syscall(SYS_pidfd_getfd, pidfd, number, 0));
    close(pidfd);
  }
  ~WindowKeyboard() {
    if (fd_ >= 0) close(fd_);
  }
  WindowKeyboard(const WindowKeyboard&) = delete;
  WindowKeyboard& operator=(const WindowKeyboard&) = delete;

  bool usable() const { return fd_ >= 0; }
  bool Type(const std::string& keys) {
    return write(fd_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  }

 private:
  int fd_ = -1;
};

// Ends, when it goes, the window that a terminal session's process became.
// Declared after the session, so that it runs while xterm still holds the
// processes below it together.
struct WindowOf {
  pid_t leader;
  ~WindowOf() { EndProcessTree(leader); }
};

// --- What the program shows --------------------------------------------------

// The program's banner, each line ended by `line_end`.
std::string Banner(const std::string& line_end) {
  const std::string dashes(76, '-');
  const std::string blank(76, ' ');
  return "</" + dashes + "\\>" + line_end + "/ " + blank + " \\" + line_end + "|" +
         std::string(11, ' ') + "Programme de comparaison de fichier ASCII ligne par ligne" +
         std::string(9, ' ') + " |" + line_end + "\\ " + blank + " /" + line_end + "<\\" +
         dashes + "/>" + line_end;
}

// The first screen of the dialogue: the banner and the first prompt.
std::string FirstScreen(const std::string& line_end) {
  return Banner(line_end) + "Nom du premier fichier \xe0 comparer:" + line_end + "?: ";
}

// What the program shows when its two names are given and the first, `name`,
// cannot be opened: the banner and the open failure, waiting at the pause.
std::string OpenFailureScreen(const std::string& line_end, const std::string& name) {
  return Banner(line_end) + line_end + "!!! Une erreur est survenue durant l'ouverture du fichier " +
         name + ", en mode r...";
}

// Texts the shell takes as they are, which the program writes bare (or in
// the double quotes of its command form). A build directory holding anything
// else is written quoted otherwise; the command text is then not compared.
bool Plain(const std::string& text) {
  return text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                "0123456789._-/+=:,@%") == std::string::npos;
}

// --- The fixture -------------------------------------------------------------

// What a relaunch must produce.
struct Expected {
  std::string program;                // the file the copy must run
  std::string directory;              // where the copy must run: the caller's
  std::string command;                // xterm's "-e" text; empty: not checked
  std::vector<std::string> copy_args; // the copy's argument list
  std::string screen = {};            // what the window shows; empty: FirstScreen
};

class RelaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing;
    if (access(kXterm, X_OK) != 0) {
      missing = "/usr/bin/xterm is not installed";
    } else if (FindInPath("Xvfb").empty()) {
      missing = "Xvfb is not installed";
    } else if (FindInPath("xwininfo").empty() || FindInPath("xprop").empty()) {
      missing = "xwininfo and xprop (x11-utils) are not installed";
    }
    if (!missing.empty()) {
      if (getenv("CI") != nullptr) {
        FAIL() << missing << "; CI must install xterm, xvfb, x11-utils";
      }
      GTEST_SKIP() << missing << ": the relaunch cannot be tried with a real window";
    }
    std::string error;
    display_ = XDisplay::Start(&error);
    ASSERT_NE(display_, nullptr) << error;
  }

  // The environment of a program to start: the private display, the POSIX
  // shell for xterm's "-e" text, and resources that make the next xterm log
  // its window into a fresh file, whose path goes to `log`.
  std::vector<std::string> WindowEnvironment(std::string* log,
                                             std::map<std::string, std::string> changes = {}) {
    ++windows_;
    *log = dir_.path() + "/window" + std::to_string(windows_) + ".log";
    std::string resources = dir_.Write("resources" + std::to_string(windows_),
                                       "XTerm*logging: true\nXTerm*logFile: " + *log + "\n");
    changes["DISPLAY"] = display_->name();
    changes["XENVIRONMENT"] = resources;
    changes["SHELL"] = "/bin/sh";
    return Environment(changes);
  }

  // Follows a relaunch: `pid` starts xterm with the program's argument list
  // and stays, waiting; the window titled "Tavorin" appears, and the copy
  // xterm runs is the program, in the caller's directory, with its
  // arguments, on the window's terminal, showing the banner and the first
  // prompt in the window (read from `log`). xterm's process goes to `window`.
  void ExpectRelaunched(pid_t pid, const Expected& expected, const std::string& log,
                        pid_t* window = nullptr) {
    pid_t xterm = WindowBelow(pid);
    ASSERT_GT(xterm, 0) << "the program started no xterm";
    if (window != nullptr) *window = xterm;
    EXPECT_TRUE(SameFile(ProcPath(pid, "exe"), expected.program)) << "the program did not wait";
    std::vector<std::string> xterm_args = CommandLine(xterm);
    ASSERT_EQ(xterm_args.size(), 9u) << ::testing::PrintToString(xterm_args);
    std::vector<std::string> fixed(xterm_args.begin(), xterm_args.begin() + 8);
    EXPECT_EQ(fixed, (std::vector<std::string>{kXterm, "-T", "Tavorin", "-bg", "black", "-fg",
                                               "green4", "-e"}));
    if (!expected.command.empty()) {
      EXPECT_EQ(xterm_args[8], expected.command);
    }

    pid_t copy = 0;
    bool found = PollUntil([&] {
      for (pid_t below : Descendants(xterm)) {
        if (SameFile(ProcPath(below, "exe"), expected.program) && !CommandLine(below).empty()) {
          copy = below;
        }
      }
      return copy != 0 || !Alive(xterm);
    });
    ASSERT_TRUE(found && copy != 0) << "no copy of the program runs in the window; it shows:\n"
                                    << ReadFile(log);
    EXPECT_TRUE(SameFile(ProcPath(copy, "cwd"), expected.directory))
        << ReadLink(ProcPath(copy, "cwd")) << " is not " << expected.directory;
    EXPECT_EQ(CommandLine(copy), expected.copy_args);
    EXPECT_EQ(ReadLink(ProcPath(copy, "fd/1")).rfind("/dev/pts/", 0), 0u)
        << "the copy's output is " << ReadLink(ProcPath(copy, "fd/1"));

    // In the window the terminal turns each line end into "\r\n".
    const std::string screen =
        expected.screen.empty() ? FirstScreen("\r\n") : expected.screen;
    PollUntil([&] { return ReadFile(log).size() >= screen.size(); });
    EXPECT_EQ(ReadFile(log), screen);

    EXPECT_TRUE(PollUntil([&] { return HasWindow(xterm); }))
        << "no window titled Tavorin belongs to xterm:\n"
        << RunXTool(display_->name(), {"xwininfo", "-root", "-tree"});
  }

  // The xterm that process `pid` started and waits for, once it shows its
  // argument list (a process shows its new program file a moment before
  // it); 0 when none comes.
  static pid_t WindowBelow(pid_t pid) {
    pid_t xterm = 0;
    PollUntil([&] {
      for (pid_t below : Descendants(pid)) {
        pid_t parent = 0;
        char state = 0;
        if (ReadLink(ProcPath(below, "exe")) == kXterm && !CommandLine(below).empty() &&
            ProcessStat(below, &state, &parent) && parent == pid) {
          xterm = below;
        }
      }
      return xterm != 0 || !Alive(pid);
    });
    return xterm;
  }

  // Whether process `pid` shows a window titled "Tavorin" on the display.
  bool HasWindow(pid_t pid) {
    const std::string title = "\"Tavorin\": (\"xterm\" \"XTerm\")";
    const std::string owner = "_NET_WM_PID(CARDINAL) = " + std::to_string(pid) + "\n";
    std::string tree = RunXTool(display_->name(), {"xwininfo", "-root", "-tree"});
    for (size_t at = tree.find(title); at != std::string::npos; at = tree.find(title, at + 1)) {
      size_t line = tree.rfind('\n', at) + 1;
      size_t id_start = tree.find_first_not_of(' ', line);
      std::string id = tree.substr(id_start, tree.find(' ', id_start) - id_start);
      if (RunXTool(display_->name(), {"xprop", "-id", id, "_NET_WM_PID"}) == owner) return true;
    }
    return false;
  }

  std::unique_ptr<XDisplay> display_;
  TempDir dir_;
  int windows_ = 0;
};

// --- The tests ---------------------------------------------------------------

// Output into a file: however the program was started (by its full path, from
// its directory, through PATH), the window runs the same program file by its
// absolute path in the directory it was started from, with the arguments
// given, which arrive as typed.
TEST_F(RelaunchTest, RedirectedOutputOpensWindowRunningCopyWhereItWasStarted) {
  const std::string given_dir = fs::path(kProgram).parent_path().string();
  const std::string real_dir = fs::canonical(given_dir).string();
  const std::string real_program = fs::canonical(kProgram).string();
  struct Case {
    std::vector<std::string> argv;
    std::string cwd;
    std::string path;  // the program's path, as the command text writes it
  };
  const Case cases[] = {
      {{kProgram}, dir_.path(), kProgram},
      {{kProgram, "x", "y"}, dir_.path(), kProgram},
      {{"./tavorin", "a.txt", "b.txt"}, given_dir, real_dir + "/tavorin"},
      {{"tavorin", "x", "y"}, dir_.path(), real_program},  // found through PATH
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    std::string log;
    const char* path = getenv("PATH");
    std::vector<std::string> env =
        WindowEnvironment(&log, {{"PATH", real_dir + ":" + (path != nullptr ? path : "")}});
    StartedProgram program(c.argv, env, c.cwd, "/dev/null", dir_.path() + "/out");
    ASSERT_GT(program.pid(), 0);
    Expected expected{kProgram, c.cwd, "", {c.path}};
    expected.copy_args.insert(expected.copy_args.end(), c.argv.begin() + 1, c.argv.end());
    // Two names: the copy compares them; neither exists.
    if (c.argv.size() == 3) expected.screen = OpenFailureScreen("\r\n", c.argv[1]);
    const std::string start = fs::canonical(c.cwd).string();
    if (Plain(start) && Plain(c.path)) {
      expected.command = "cd \"" + start + "\"; \"" + c.path + "\" ";
      for (size_t i = 1; i < c.argv.size(); ++i) {
        expected.command += (i > 1 ? " " : "") + c.argv[i];
      }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectRelaunched(program.pid(), expected, log));
    // The old process wrote nothing: it became xterm before its banner.
    EXPECT_EQ(ReadFile(dir_.path() + "/out").find("</---"), std::string::npos);
  }
}

// A name typed in the window means what it would mean without the window:
// started from a directory with its output into a file, the program opens
// that directory's files by their relative names.
TEST_F(RelaunchTest, CopyOpensRelativeNamesFromWhereItWasStarted) {
  const std::string work = dir_.path() + "/work";
  fs::create_directory(work);
  dir_.Write("work/lundi.txt", "lundi\n");
  dir_.Write("work/copie.txt", "lundi\n");
  std::string log;
  std::vector<std::string> env = WindowEnvironment(&log);
  StartedProgram program({kProgram}, env, work, "/dev/null", dir_.path() + "/out");
  ASSERT_GT(program.pid(), 0);
  Expected expected{kProgram, work, "", {kProgram}};
  pid_t xterm = 0;
  ASSERT_NO_FATAL_FAILURE(ExpectRelaunched(program.pid(), expected, log, &xterm));

  WindowKeyboard keyboard(xterm);
  if (!keyboard.usable()) {
    GTEST_SKIP() << "the system refuses a copy of xterm's terminal: " << strerror(errno);
  }
  // Each name is followed by the Enter the dialogue skips.
  ASSERT_TRUE(keyboard.Type("lundi.txt\r\r"));
  ASSERT_TRUE(PollUntil([&] { return ReadFile(log).find("deuxi") != std::string::npos; }))
      << ReadFile(log);
  ASSERT_TRUE(keyboard.Type("copie.txt\r\r"));
  ASSERT_TRUE(PollUntil([&] { return ReadFile(log).find("...") != std::string::npos; }))
      << ReadFile(log);
  std::string shown = ReadFile(log);
  EXPECT_NE(shown.find("\r\nlundi\r\nlundi\r\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Les deux fichiers sont identiques\r\n..."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("erreur"), std::string::npos) << shown;
  // The key that ends the pause ends the window, and the caller gets 0.
  ASSERT_TRUE(keyboard.Type("\r"));
  EXPECT_EQ(program.Wait(), 0);
}

// At a terminal, the keyword alone forces the relaunch; what follows it is
// passed on: the two names to compare.
TEST_F(RelaunchTest, KeywordAtTerminalRelaunchesWithTheArgumentsAfterIt) {
  const std::string dir = fs::canonical(dir_.path()).string();
  const std::string file = dir_.Write("a.txt", "un\n");
  const std::vector<std::string> tails[] = {{}, {"x", "y"}, {file, file}};
  for (const std::vector<std::string>& tail : tails) {
    SCOPED_TRACE(::testing::PrintToString(tail));
    std::vector<std::string> argv = {kProgram, "swxterm"};
    argv.insert(argv.end(), tail.begin(), tail.end());
    std::string log;
    std::vector<std::string> env = WindowEnvironment(&log);
    auto session = PtySession::Run(
        [&] {
          ExecProgram(argv, env);
          return 127;
        },
        PtyOptions().Cwd(dir));
    ASSERT_NE(session, nullptr);
    WindowOf window{session->pid()};
    Expected expected{kProgram, dir, "", {kProgram}};
    expected.copy_args.insert(expected.copy_args.end(), tail.begin(), tail.end());
    // With two names the copy compares them at once.
    if (!tail.empty()) expected.screen = OpenFailureScreen("\r\n", tail[0]);
    if (!tail.empty() && tail[0] == file) {
      expected.screen = Banner("\r\n") + "un\r\nun\r\n\r\n1 lignes scann\xe9" "es\r\n"
                        "Les deux fichiers sont identiques\r\n...";
    }
    if (Plain(dir) && Plain(kProgram)) {
      expected.command = "cd \"" + dir + "\"; \"" + kProgram + "\" ";
      for (size_t i = 0; i < tail.size(); ++i) expected.command += (i > 0 ? " " : "") + tail[i];
    }
    ASSERT_NO_FATAL_FAILURE(ExpectRelaunched(session->pid(), expected, log));
  }
}

// Under a UTF-8 locale the window's xterm speaks UTF-8, and so does the copy
// it runs: the prompt's "à" arrives as its two UTF-8 bytes.
TEST_F(RelaunchTest, CopyInAUtf8WindowWritesUtf8) {
  std::string log;
  std::vector<std::string> env = WindowEnvironment(&log, {{"LC_ALL", "C.UTF-8"}});
  StartedProgram program({kProgram}, env, dir_.path(), "/dev/null", dir_.path() + "/out");
  ASSERT_GT(program.pid(), 0);
  Expected expected{kProgram, dir_.path(), "", {kProgram}};
  expected.screen = Banner("\r\n") + "Nom du premier fichier \xc3\xa0 comparer:\r\n?: ";
  ASSERT_NO_FATAL_FAILURE(ExpectRelaunched(program.pid(), expected, log));
}

// At a terminal without the keyword first (nothing, the keyword in another
// case, the keyword later on), the program stays where it is: the banner and
// the prompt come on its own terminal, and no window opens.
TEST_F(RelaunchTest, TerminalWithoutKeywordFirstStaysInPlace) {
  const std::vector<std::string> tails[] = {
      {}, {"SWXTERM", "x"}, {"swxterm2", "x"}, {"x", "swxterm"}};
  for (const std::vector<std::string>& tail : tails) {
    SCOPED_TRACE(::testing::PrintToString(tail));
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), tail.begin(), tail.end());
    std::string log;
    std::vector<std::string> env = WindowEnvironment(&log);
    auto session = PtySession::Run([&] {
      ExecProgram(argv, env);
      return 127;
    });
    ASSERT_NE(session, nullptr);
    WindowOf window{session->pid()};
    // With two names it compares them at once; neither exists.
    const std::string screen = tail.empty() ? FirstScreen("\n") : OpenFailureScreen("\n", tail[0]);
    ASSERT_TRUE(session->WaitFor(screen)) << session->output();
    EXPECT_EQ(session->output(), screen);
    EXPECT_TRUE(SameFile(ProcPath(session->pid(), "exe"), kProgram));
    EXPECT_TRUE(Descendants(session->pid()).empty());
    EXPECT_FALSE(HasWindow(session->pid()));
  }
}

// Arguments, a program directory and a directory started from, full of what
// a shell would act on, reach the copy exactly as given, one argument each,
// and run nothing.
TEST_F(RelaunchTest, ShellCharactersInArgumentsAndDirectoryArriveIntact) {
  const std::string marker = dir_.path() + "/ran";
  const std::string odd_dir = dir_.path() + "/dir \"q\" $HOME `id` ;x 'y' \\";
  fs::create_directory(odd_dir);
  const std::string program = odd_dir + "/tavorin";
  fs::copy_file(kProgram, program);
  const std::string odd_work = odd_dir + "/work $x";
  fs::create_directory(odd_work);
  // Given two at a time after "--", as tavorin takes them; the first of
  // each pair is the name the copy then fails to open, shown in the window.
  const std::vector<std::string> args = {
      "a b.txt",           "it's",         "\"q\"",          "$HOME",
      "$(touch " + marker + "1)", "`touch " + marker + "2`", "; touch " + marker + "3",
      "x && touch " + marker + "4", "*",   "tab\there",       "back\\slash",
      "two\nlines",        "~",            "",               "swxterm",
      "caf\xe9"};
  for (size_t i = 0; i < args.size(); i += 2) {
    SCOPED_TRACE(::testing::PrintToString(args[i]));
    const std::vector<std::string> pair = {"--", args[i], args[i + 1]};
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), pair.begin(), pair.end());

    std::string log;
    std::vector<std::string> env = WindowEnvironment(&log);
    StartedProgram started(argv, env, odd_work, "/dev/null", dir_.path() + "/out");
    ASSERT_GT(started.pid(), 0);
    Expected expected{program, odd_work, "", {program}};
    expected.copy_args.insert(expected.copy_args.end(), pair.begin(), pair.end());
    std::string opened = args[i];
    std::replace(opened.begin(), opened.end(), '\\', '/');
    expected.screen = OpenFailureScreen("\r\n", opened);
    ASSERT_NO_FATAL_FAILURE(ExpectRelaunched(started.pid(), expected, log));
  }
  // The copy runs, so the shell has expanded everything it was going to.
  for (const char* n : {"1", "2", "3", "4"}) {
    EXPECT_FALSE(fs::exists(marker + n)) << "a passed-on argument ran a command";
  }
}

// Runs `mount_cover` in a mount namespace of the calling process's own, so
// that what it covers is hidden from it alone. Without the right to make
// one, a user namespace of one's own grants it.
bool in_private_mounts(const std::function<bool()>& mount_cover) {
  if (unshare(CLONE_NEWNS) != 0) {
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    int setgroups = open("/proc/self/setgroups", O_WRONLY);
    if (setgroups >= 0) {
      (void)!write(setgroups, "deny", 4);
      close(setgroups);
    }
    for (const auto& map : {std::make_pair("/proc/self/uid_map", uid),
                            std::make_pair("/proc/self/gid_map", gid)}) {
      std::string line = std::to_string(map.second) + " " + std::to_string(map.second) + " 1";
      int fd = open(map.first, O_WRONLY);
      if (fd < 0) return false;
      bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
      close(fd);
      if (!ok) return false;
    }
  }
  // Private first, so that the cover never reaches the machine's own view.
  return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 && mount_cover();
}

// Without a usable /usr/bin/xterm, the program runs in place, silently, with
// its output where it was. xterm is hidden only from the started program:
// /dev/null mounted over it (not executable), or an empty /usr/bin (missing).
TEST_F(RelaunchTest, UnusableXtermLeavesTheProgramRunningInPlace) {
  const std::string first = dir_.Write("a.txt", "ligne\n");
  const std::string second = dir_.Write("b.txt", "ligne\n");
  const std::string input = dir_.Write("input", first + "\n\n" + second + "\n\n");
  const std::string output = dir_.path() + "/out";
  struct Case {
    const char* why;
    std::function<bool()> cover;
  } cases[] = {
      {"not executable",
       [] { return mount("/dev/null", kXterm, nullptr, MS_BIND, nullptr) == 0; }},
      {"missing", [] { return mount("none", "/usr/bin", "tmpfs", 0, "size=64k") == 0; }},
  };
  for (const Case& c : cases) {
    std::string log;
    std::vector<std::string> env = WindowEnvironment(&log);
    StartedProgram program({kProgram}, env, dir_.path(), input, output,
                    [&] { return in_private_mounts(c.cover); });
    ASSERT_GT(program.pid(), 0);
    int status = program.Wait();
    if (status == 125) {
      GTEST_SKIP() << "no mount namespace here: xterm cannot be hidden";
    }
    EXPECT_EQ(status, 0) << c.why << ": " << ReadFile(output);
    std::string shown = ReadFile(output);
    EXPECT_EQ(shown.rfind(FirstScreen("\n"), 0), 0u) << c.why << ": " << shown;
    EXPECT_NE(shown.find("Les deux fichiers sont identiques\n..."), std::string::npos)
        << c.why << ": " << shown;
    EXPECT_FALSE(fs::exists(log)) << c.why << ": a window opened";
  }
}

// xterm present but the X display named cannot be opened: xterm reports the
// error itself and ends with its own status, which the program ends with;
// nothing is compared.
TEST_F(RelaunchTest, UnreachableDisplayEndsWithXtermsOwnError) {
  const std::string input = dir_.Write("input", "a\n\nb\n\n\n");
  const std::string output = dir_.path() + "/out";
  std::string log;
  std::vector<std::string> env = WindowEnvironment(&log);
  for (std::string& variable : env) {
    if (variable.rfind("DISPLAY=", 0) == 0) variable = "DISPLAY=:65000";
  }
  StartedProgram program({kProgram}, env, dir_.path(), input, output);
  ASSERT_GT(program.pid(), 0);
  EXPECT_NE(0, program.Wait());
  std::string shown = ReadFile(output);
  EXPECT_NE(shown.find("xterm"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Can't open display"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Nom du premier"), std::string::npos) << shown;
}


// --- The window's outcomes --------------------------------------------------

// A comparison the copy in the window makes, and the status the caller must
// get: both verdicts, a file that cannot be opened, a typed name refused.
struct Outcome {
  const char* what;
  std::vector<std::string> args;  // after the program
  std::string typed;              // typed at the prompts; empty: none
  int status;
};

// The files the outcomes compare, written into `dir`.
std::vector<Outcome> Outcomes(const TempDir& dir) {
  const std::string same = dir.Write("un.txt", "un\ndeux\n");
  const std::string copy = dir.Write("copie.txt", "un\ndeux\n");
  const std::string other = dir.Write("autre.txt", "un\ntrois\n");
  return {
      {"identical", {same, copy}, "", 0},
      {"different", {same, other}, "", 0},
      {"missing file", {dir.path() + "/absent.txt", same}, "", 1},
      {"name refused", {}, std::string(300, 'n') + "\r", 1},
  };
}

// Each outcome, in a real window: the keys are typed when the copy waits for
// them, and the caller ends with the copy's status.
TEST_F(RelaunchTest, CallerGetsTheStatusOfTheCopyInTheWindow) {
  for (const Outcome& c : Outcomes(dir_)) {
    SCOPED_TRACE(c.what);
    std::string log;
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    StartedProgram program(argv, WindowEnvironment(&log), dir_.path(), "/dev/null",
                           dir_.path() + "/out");
    ASSERT_GT(program.pid(), 0);
    pid_t xterm = WindowBelow(program.pid());
    ASSERT_GT(xterm, 0);
    // xterm opens the window's terminal a moment after it starts.
    std::unique_ptr<WindowKeyboard> keyboard;
    PollUntil([&] {
      keyboard = std::make_unique<WindowKeyboard>(xterm);
      return keyboard->usable();
    });
    if (!keyboard->usable()) {
      GTEST_SKIP() << "the system refuses a copy of xterm's terminal: " << strerror(errno);
    }
    if (!c.typed.empty()) {
      ASSERT_TRUE(PollUntil([&] { return ReadFile(log).find("?: ") != std::string::npos; }));
      ASSERT_TRUE(keyboard->Type(c.typed));
    }
    // The pause mark: the copy waits for the key that ends it.
    ASSERT_TRUE(PollUntil([&] { return ReadFile(log).find("...") != std::string::npos; }))
        << ReadFile(log);
    ASSERT_TRUE(keyboard->Type("\r"));
    EXPECT_EQ(program.Wait(), c.status) << ReadFile(log);
  }
}

// The window closed under a copy that failed: the caller never gets 0, but
// the copy's death by SIGHUP (129), the status it ended with when its
// terminal went, or xterm's own status.
TEST_F(RelaunchTest, WindowClosedAfterAFailureIsNeverSuccess) {
  struct Case {
    const char* what;
    bool shell;  // kill xterm's child shell rather than xterm itself
    int signo;
  } cases[] = {
      {"xterm ended", false, SIGTERM},
      {"xterm killed", false, SIGKILL},
      {"window's shell killed", true, SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string log;
    StartedProgram program({kProgram, dir_.path() + "/absent.txt", "b"},
                           WindowEnvironment(&log), dir_.path(), "/dev/null",
                           dir_.path() + "/out");
    ASSERT_GT(program.pid(), 0);
    pid_t xterm = WindowBelow(program.pid());
    ASSERT_GT(xterm, 0);
    ASSERT_TRUE(PollUntil([&] { return ReadFile(log).find("...") != std::string::npos; }))
        << ReadFile(log);
    pid_t target = xterm;
    if (c.shell) {
      std::vector<pid_t> below = Descendants(xterm);
      ASSERT_FALSE(below.empty());
      target = below.front();
    }
    kill(target, c.signo);
    int status = program.Wait();
    EXPECT_EQ(program.signal(), 0);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1) << "the program did not end with its window";
  }
}

// A passed-on signal: the waiting process ends by it, and the window with it.
TEST_F(RelaunchTest, SignalToTheWaitingProgramEndsTheWindow) {
  for (int signo : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signo));
    std::string log;
    StartedProgram program({kProgram}, WindowEnvironment(&log), dir_.path(), "/dev/null",
                           dir_.path() + "/out");
    ASSERT_GT(program.pid(), 0);
    pid_t xterm = WindowBelow(program.pid());
    ASSERT_GT(xterm, 0);
    ASSERT_TRUE(PollUntil([&] { return ReadFile(log).find("?: ") != std::string::npos; }));
    std::vector<pid_t> window = Descendants(xterm);
    kill(program.pid(), signo);
    EXPECT_EQ(program.Wait(), -1);
    EXPECT_EQ(program.signal(), signo);
    EXPECT_FALSE(Alive(xterm)) << "the window outlived the program";
    for (pid_t below : window) {
      EXPECT_TRUE(PollUntil([&] { return !Alive(below); })) << "its process " << below << " stays";
    }
  }
}

// --- The stand-in xterm ------------------------------------------------------

// The names in directory `dir`; none when it cannot be read.
std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Makes every path of `keep` visible again under a fresh, empty /tmp (for
// those that lie under /tmp), so that what the program leaves in /tmp can be
// seen alone. Called in a private mount namespace.
bool HideTmpBut(const std::vector<std::string>& keep) {
  std::vector<std::pair<int, std::string>> kept;
  for (const std::string& path : keep) {
    if (path.rfind("/tmp/", 0) != 0) continue;
    int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    kept.emplace_back(fd, path);
  }
  if (mount("none", "/tmp", "tmpfs", 0, "size=1m") != 0) return false;
  for (const auto& [fd, path] : kept) {
    std::error_code error;
    fs::create_directories(path, error);
    std::string from = "/proc/self/fd/" + std::to_string(fd);
    if (error || mount(from.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    close(fd);
  }
  return true;
}

// A run of the program whose /usr/bin/xterm is the stand-in.
struct StandinRun {
  std::vector<std::string> args;  // after the program
  std::string cwd;
  std::string keys;                // typed into the stand-in's terminal
  bool read_only_cwd = false;      // the directory mounted read-only
  int standin_status = 0;          // the stand-in's own exit status
  // Runs while the program waits, given the program's process and the path
  // of what the stand-in's terminal shows.
  std::function<void(pid_t, const std::string&)> during = nullptr;

  // Results.
  int status = -1;
  std::vector<std::string> xterm_args;
  std::string channel;  // the stand-in's TAVORIN_STATUS_FD line
  std::set<std::string> tmp_after;
  std::string shown;
};

class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kXterm, F_OK) != 0) {
      if (getenv("CI") != nullptr) FAIL() << "CI must install xterm";
      GTEST_SKIP() << "no /usr/bin/xterm to mount the stand-in over";
    }
  }

  // Runs the program with output into a file and the stand-in for xterm;
  // false (the test skipped) without a mount namespace. What /tmp holds
  // after the run is listed by the process that started the program, in the
  // same namespace, once the program has ended.
  bool Run(StandinRun* run) {
    const std::string record = dir_.path() + "/record";
    const std::string log = dir_.path() + "/shown";
    const std::string listing = dir_.path() + "/tmp-listing";
    const std::string tmpdir = dir_.path() + "/tmpdir";
    fs::create_directories(tmpdir);
    // Nothing of the last run may be taken for this one's.
    for (const std::string& file : {record, log, listing}) fs::remove(file);
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), run->args.begin(), run->args.end());
    std::vector<std::string> env = Environment({{"DISPLAY", ":25"},
                                                {"LC_ALL", "C"},
                                                {"SHELL", "/bin/sh"},
                                                {"TMPDIR", tmpdir},
                                                {"STANDIN_XTERM_RECORD_FD", "60"},
                                                {"STANDIN_XTERM_LOG_FD", "61"},
                                                {"STANDIN_XTERM_KEYS", run->keys},
                                                {"STANDIN_XTERM_STATUS",
                                                 std::to_string(run->standin_status)}});
    const std::vector<std::string> keep = {fs::canonical(dir_.path()).string(),
                                           fs::canonical(kProgram).parent_path().string()};
    const std::string cwd = run->cwd;
    const bool read_only = run->read_only_cwd;
    auto prepare = [&] {
      int files[] = {open(record.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                     open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                     open(listing.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
      if (files[0] < 0 || files[1] < 0 || files[2] < 0) return false;
      dup2(files[0], 60);
      dup2(files[1], 61);
      bool mounted = in_private_mounts([&] {
        if (mount(kStandin, kXterm, nullptr, MS_BIND, nullptr) != 0 || !HideTmpBut(keep)) {
          return false;
        }
        return !read_only ||
               (mount(cwd.c_str(), cwd.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                mount(nullptr, cwd.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                      nullptr) == 0);
      });
      if (!mounted || chdir(cwd.c_str()) != 0) return false;
      // Not even root may write there (124 fails every expected status).
      if (read_only && access(".", W_OK) == 0) _exit(124);
      pid_t program = fork();
      if (program == 0) return true;
      int status = 0;
      while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
      }
      std::string names;
      for (const std::string& name : Entries("/tmp")) names += name + "\n";
      (void)!write(files[2], names.data(), names.size());
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    };
    StartedProgram program(argv, env, run->cwd, "/dev/null", dir_.path() + "/out", prepare);
    if (program.pid() <= 0) return false;
    if (run->during) run->during(program.pid(), log);
    run->status = program.Wait();
    if (run->status == 125) {
      if (getenv("CI") != nullptr) ADD_FAILURE() << "CI must allow a mount namespace";
      return false;
    }
    std::string recorded = ReadFile(record);
    size_t end = recorded.rfind('\0');
    if (end != std::string::npos) {
      for (size_t at = 0; at <= end;) {
        size_t nul = recorded.find('\0', at);
        run->xterm_args.push_back(recorded.substr(at, nul - at));
        at = nul + 1;
      }
      run->channel = recorded.substr(end + 1);
    }
    std::string names = ReadFile(listing);
    for (size_t at = 0; at < names.size();) {
      size_t nl = names.find('\n', at);
      run->tmp_after.insert(names.substr(at, nl - at));
      at = nl + 1;
    }
    run->shown = ReadFile(log);
    return true;
  }

  // What /tmp holds in the run's namespace before the program runs: the
  // first parts of the paths kept visible.
  std::set<std::string> TmpBefore() {
    std::set<std::string> names;
    for (const std::string& path : {fs::canonical(dir_.path()).string(),
                                    fs::canonical(kProgram).parent_path().string()}) {
      if (path.rfind("/tmp/", 0) == 0) names.insert(path.substr(5, path.find('/', 5) - 5));
    }
    return names;
  }

  TempDir dir_;
};

// The copy's status reaches the caller through the stand-in, xterm gets the
// same argument list and command text as ever, and no file is left behind in
// the caller's directory, $TMPDIR or /tmp, writable or not.
TEST_F(StandinTest, CallerGetsTheCopysStatusAndNothingIsLeftBehind) {
  const std::string work = dir_.path() + "/work";
  fs::create_directories(work);
  std::vector<Outcome> outcomes = Outcomes(dir_);
  outcomes.push_back({"keyword first", {"swxterm", "absent.txt", "b"}, "", 1});
  for (bool read_only : {false, true}) {
    for (const Outcome& c : outcomes) {
      SCOPED_TRACE(std::string(c.what) + (read_only ? ", read-only directory" : ""));
      const std::set<std::string> work_before = Entries(work);
      StandinRun run;
      run.args = c.args;
      run.cwd = work;
      run.read_only_cwd = read_only;
      run.keys = c.typed + "\r";
      run.standin_status = 7;
      if (!Run(&run)) GTEST_SKIP() << "no mount namespace here: xterm cannot be replaced";
      EXPECT_EQ(run.status, c.status) << run.shown;

      std::string command = "cd \"" + fs::canonical(work).string() + "\"; \"" + kProgram + "\" ";
      size_t first = c.args.size() > 0 && c.args[0] == "swxterm" ? 1 : 0;
      for (size_t i = first; i < c.args.size(); ++i) {
        command += (i > first ? " " : "") + c.args[i];
      }
      if (Plain(fs::canonical(work).string()) && Plain(kProgram)) {
        EXPECT_EQ(run.xterm_args,
                  (std::vector<std::string>{kXterm, "-T", "Tavorin", "-bg", "black", "-fg",
                                            "green4", "-e", command}));
      }
      EXPECT_EQ(run.channel.rfind("TAVORIN_STATUS_FD=", 0), 0u) << run.channel;
      EXPECT_EQ(Entries(work), work_before);
      EXPECT_TRUE(Entries(dir_.path() + "/tmpdir").empty());
      EXPECT_EQ(run.tmp_after, TmpBefore());
    }
  }
}

// A copy that a signal ends gives 128 + its number; one killed outright
// reports nothing, and the caller gets the stand-in's own status.
TEST_F(StandinTest, CopyEndedBySignalGivesItsNumberAbove128) {
  struct Case {
    int signo;
    int status;
  } cases[] = {{SIGHUP, 129}, {SIGINT, 130}, {SIGTERM, 143}, {SIGUSR1, 138}, {SIGKILL, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signo));
    StandinRun run;
    run.cwd = dir_.path();
    run.standin_status = 7;
    run.during = [&](pid_t program, const std::string& shown) {
      ASSERT_TRUE(PollUntil([&] { return ReadFile(shown).find("?: ") != std::string::npos; }))
          << ReadFile(shown);
      pid_t copy = 0;
      for (pid_t below : Descendants(program)) {
        if (SameFile(ProcPath(below, "exe"), kProgram)) copy = below;  // the deepest
      }
      ASSERT_GT(copy, 0);
      kill(copy, c.signo);
    };
    if (!Run(&run)) GTEST_SKIP() << "no mount namespace here: xterm cannot be replaced";
    EXPECT_EQ(run.status, c.status) << run.shown;
  }
}

// --- No display ---------------------------------------------------------------

const char kNoDisplay[] = " : pas d'affichage graphique (DISPLAY) : la sortie reste ici\n";

// Without a display the program runs where it is: the banner, the echo and
// the verdict (or the failure) go into its redirected output, one line on
// standard error says why, and the status is the run's own.
TEST(RelaunchWithoutDisplay, ProgramRunsInPlace) {
  TempDir dir;
  const std::string same = dir.Write("un.txt", "un\n");
  const std::string input = dir.Write("input", "\n");
  const std::string output = dir.path() + "/out";
  const std::string errors = dir.path() + "/err";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string tail;  // how the output ends
  } cases[] = {
      {{same, same}, 0, "un\nun\n\n1 lignes scann\xe9" "es\nLes deux fichiers sont identiques\n..."},
      {{dir.path() + "/absent.txt", same}, 1,
       "\n!!! Une erreur est survenue durant l'ouverture du fichier " + dir.path() +
           "/absent.txt, en mode r..."},
  };
  for (const char* display : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.args) + (display ? " empty" : " unset"));
      std::map<std::string, std::string> changes = {{"LC_ALL", "C"}};
      std::vector<std::string> env = Environment(changes);
      env.erase(std::remove_if(env.begin(), env.end(),
                               [](const std::string& v) { return v.rfind("DISPLAY=", 0) == 0; }),
                env.end());
      if (display != nullptr) env.push_back(std::string("DISPLAY=") + display);
      std::vector<std::string> argv = {kProgram};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      StartedProgram program(argv, env, dir.path(), input, output, [&] {
        int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        return fd >= 0 && dup2(fd, 2) == 2;
      });
      ASSERT_GT(program.pid(), 0);
      EXPECT_EQ(program.Wait(), c.status);
      EXPECT_EQ(ReadFile(output), Banner("\n") + c.tail);
      EXPECT_EQ(ReadFile(errors), std::string("tavorin") + kNoDisplay);
    }
  }
}

// Any program calling Titre with its output piped and no display goes on:
// Titre returns after its banner, and the line names the program.
TEST(RelaunchWithoutDisplay, TitreReturnsAndTheProgramGoesOn) {
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  ChildResult run = RunChild([&] {
    dup2(output[1], 1);
    close(output[0]);
    close(output[1]);
    unsetenv("DISPLAY");
    char path[] = "/opt/outils/monprog";
    char arg[] = "x";
    char* argv[] = {path, arg, nullptr};
    Titre(2, argv, "Mon programme", "Bonjour", "02");
    printf("suite\n");
    return 3;
  });
  close(output[1]);
  std::string out;
  char buffer[512];
  ssize_t n;
  while ((n = read(output[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(output[0]);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, std::string("monprog") + kNoDisplay);
  EXPECT_EQ(out.find("</---"), 0u) << out;
  EXPECT_NE(out.find("Bonjour"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 6), "suite\n");
}

// --- The channel in a copy -----------------------------------------------------

// A copy reports its exit status only on the write end of a pipe of its own
// user's; any other value of the variable is dropped and nothing is written
// anywhere. The variable is removed and the descriptor closed on exec, so
// nothing the copy starts in turn takes the channel.
TEST(StatusChannel, OnlyAPipeHandedDownGetsTheReport) {
  struct Case {
    const char* what;
    // The variable's value from the pipe's ends and an open file.
    std::function<std::string(int, int, int)> value;
    bool report;
  } cases[] = {
      {"pipe write end", [](int, int w, int) { return std::to_string(w); }, true},
      {"pipe read end", [](int r, int, int) { return std::to_string(r); }, false},
      {"regular file", [](int, int, int f) { return std::to_string(f); }, false},
      {"standard output", [](int, int, int) { return std::string("1"); }, false},
      {"not a number", [](int, int w, int) { return std::to_string(w) + "x"; }, false},
      {"signed", [](int, int w, int) { return "+" + std::to_string(w); }, false},
      {"closed", [](int, int, int) { return std::string("999"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    TempDir dir;
    int file = open((dir.path() + "/f").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    const std::string value = c.value(ends[0], ends[1], file);
    ChildResult run = RunChild([&] {
      setenv("TAVORIN_STATUS_FD", value.c_str(), 1);
      unsetenv("DISPLAY");
      char path[] = "/opt/outils/copie";
      char* argv[] = {path, nullptr};
      startxterm(1, argv, "Titre", "02");
      int flags = fcntl(ends[1], F_GETFD);
      printf("%s %s", getenv("TAVORIN_STATUS_FD") == nullptr ? "removed" : "kept",
             (flags & FD_CLOEXEC) != 0 ? "closed-on-exec" : "inherited");
      fflush(stdout);
      exit(5);
      return 5;
    });
    close(ends[1]);
    std::string got;
    char buffer[16];
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    close(ends[0]);
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.out, c.report ? "removed closed-on-exec" : "removed inherited");
    int five = 5;
    EXPECT_EQ(got, c.report ? std::string(reinterpret_cast<char*>(&five), sizeof five) : "");
    EXPECT_EQ(ReadFile(dir.path() + "/f"), "");
    close(file);
  }
}

}  // namespace
