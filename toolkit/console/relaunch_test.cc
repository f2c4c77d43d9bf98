// The terminal relaunch for real: the built program is started with a real
// /usr/bin/xterm on a private X server, and the tests follow it through /proc.
// The started process must become xterm with the fixed argument list; the
// copy that the window's shell starts must be the same program file, started
// by its absolute path in the directory the program was started from, with
// the passed-on arguments, on the window's terminal, and draw its banner
// there. Keys are typed into the window through xterm's own end of its
// terminal.
//
// xterm is told through X resources (read from the file named by
// XENVIRONMENT) to copy everything shown in its window to a log file: that is
// how the tests read what the copy drew, without touching the argument list
// the program gives xterm.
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
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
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

  // Follows a relaunch: `pid` becomes xterm with the program's argument list,
  // its window titled "Tavorin" appears, and the copy it runs is the program,
  // in the caller's directory, with its arguments, on the window's terminal,
  // showing the banner and the first prompt in the window (read from `log`).
  void ExpectRelaunched(pid_t pid, const Expected& expected, const std::string& log) {
    // A process shows its new program file a moment before its new argument
    // list: wait for both.
    ASSERT_TRUE(PollUntil([&] {
      return (ReadLink(ProcPath(pid, "exe")) == kXterm && !CommandLine(pid).empty()) || !Alive(pid);
    }));
    ASSERT_EQ(ReadLink(ProcPath(pid, "exe")), kXterm) << "the program did not become xterm";
    std::vector<std::string> xterm_args = CommandLine(pid);
    ASSERT_EQ(xterm_args.size(), 9u) << ::testing::PrintToString(xterm_args);
    std::vector<std::string> fixed(xterm_args.begin(), xterm_args.begin() + 8);
    EXPECT_EQ(fixed, (std::vector<std::string>{kXterm, "-T", "Tavorin", "-bg", "black", "-fg",
                                               "green4", "-e"}));
    if (!expected.command.empty()) {
      EXPECT_EQ(xterm_args[8], expected.command);
    }

    pid_t copy = 0;
    bool found = PollUntil([&] {
      for (pid_t below : Descendants(pid)) {
        if (SameFile(ProcPath(below, "exe"), expected.program) && !CommandLine(below).empty()) {
          copy = below;
        }
      }
      return copy != 0 || !Alive(pid);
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

    EXPECT_TRUE(PollUntil([&] { return HasWindow(pid); }))
        << "no window titled Tavorin belongs to xterm:\n"
        << RunXTool(display_->name(), {"xwininfo", "-root", "-tree"});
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
  ASSERT_NO_FATAL_FAILURE(ExpectRelaunched(program.pid(), expected, log));

  WindowKeyboard keyboard(program.pid());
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

// xterm present but no X display to open: the process has already become
// xterm, which reports the error itself and ends; nothing is compared.
TEST_F(RelaunchTest, NoDisplayEndsWithXtermsOwnError) {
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

}  // namespace
