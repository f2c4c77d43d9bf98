#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "testing/in_temp_dir.h"
#include "testing/pty_session.h"
#include "toolkit/windows/command_interpreter_internal.h"

namespace {

using tavorin::testing::ReadFile;
using tavorin::testing::TempDir;

// Each test works in a fresh current directory of its own.
class CommandInterpreter : public tavorin::testing::InTempDir {};

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST_F(CommandInterpreter, AnswersItsCommandLines) {
  // The expected starting folder follows starting_folder's rule: "C:" before the working
  // directory, with '/' turned to '\'.
  std::string here = "C:" + dir_.path();
  for (char& c : here) c = c == '/' ? '\\' : c;
  std::string login = getpwuid(geteuid())->pw_name;
  // The two %nothing% rows trace expand. In "%nothing%%systemroot%", the unknown name stays and
  // the empty name between the middle percents fails too, so "%nothing%" is kept. In
  // "%nothing%systemroot%", the closing percent of the unknown name opens "%systemroot%".
  struct Case {
    std::string line;
    std::string file;
    int status;
    std::string report;  // What the file holds afterwards.
  } cases[] = {
      {"cd %systemroot% > c:\\temp.tmp", "c:\\temp.tmp", 0, "C:\\Windows\n"},
      {"cd %userprofile% && cd > c:\\temp.tmp", "c:\\temp.tmp", 0, "C:\\Users\\" + login + "\n"},
      {"chcp 1252 > temp.tmp", "temp.tmp", 0, "Page de codes active : 1252\n"},
      {"chcp 437 > temp.tmp", "temp.tmp", 0, "Page de codes active : 437\n"},
      {"CD %SystemRoot%\\System32\\ > out", "out", 0, "C:\\Windows\\System32\n"},
      {"cd C:\\Documents and Settings\\guest && cd > out", "out", 0,
       "C:\\Documents and Settings\\guest\n"},
      {"cd \"D:\\My Folder\" > out", "out", 0, "D:\\My Folder\n"},
      {"cd > out", "out", 0, here + "\n"},
      {"cd sub > out", "out", 0, here + "\\sub\n"},
      {"cd \\Temp > out", "out", 0, "C:\\Temp\n"},
      {"cd C:\\ > out", "out", 0, "C:\\\n"},
      {"cd D:\\%nothing%%systemroot% > out", "out", 0, "D:\\%nothing%C:\\Windows\n"},
      {"cd D:\\%nothing%systemroot% > out", "out", 0, "D:\\%nothingC:\\Windows\n"},
      {"chcp cinq > out", "out", 1, ""},
      {"dir > out", "out", 1, ""},
  };
  for (const Case& c : cases) {
    // Removing the file first proves the command created it. Even a failing command leaves an
    // empty file, because the redirection is opened before the command word is looked at.
    remove(c.file.c_str());
    EXPECT_EQ(c.status, tavorin::command_interpreter(c.line.c_str())) << c.line;
    EXPECT_TRUE(Exists(c.file)) << c.line;
    EXPECT_EQ(c.report, ReadFile(c.file)) << c.line;
  }
}

TEST_F(CommandInterpreter, StopsAtTheFirstFailure) {
  // The failing chcp stops the chain before the second redirection is opened, so no file named out
  // appears.
  EXPECT_EQ(1, tavorin::command_interpreter("chcp x && cd > out"));
  EXPECT_FALSE(Exists("out"));
  // A target in a missing directory cannot be opened, which fails the first command and skips the
  // rest.
  EXPECT_EQ(1, tavorin::command_interpreter("cd > missing/out && cd > out2"));
  EXPECT_FALSE(Exists("out2"));
  // A redirection with no target fails before any command runs.
  EXPECT_EQ(1, tavorin::command_interpreter("cd >"));
}

// A file of the user's outside the directory, with an old modification time,
// and whether it is still exactly so.
struct Outside {
  // The fixed modification time of 1000000000 seconds lets Unchanged detect a write, even one that
  // leaves the same bytes.
  explicit Outside(const TempDir& dir) : path(dir.Write("precious.txt", "pr\xe9" "cieux\n")) {
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    EXPECT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
  }
  bool Unchanged() const {
    struct stat st;
    return ReadFile(path) == "pr\xe9" "cieux\n" && stat(path.c_str(), &st) == 0 &&
           st.st_mtim.tv_sec == 1000000000 && st.st_mtim.tv_nsec == 0;
  }
  std::string path;
};

// Someone plants a name the stand-in writes to: a symbolic link to a file
// of the user's, a link to a file that does not exist yet, a hard link, a
// FIFO. The command fails, nothing outside is created or changed, and the
// planted name is left as it was.
TEST_F(CommandInterpreter, NeverWritesThroughALinkOrIntoAnOddFile) {
  TempDir elsewhere;
  Outside precious(elsewhere);
  const std::string missing = elsewhere.path() + "/missing";
  enum Plant { kSymlink, kDanglingSymlink, kHardLink, kFifo };
  struct Case {
    Plant plant;
    const char* name;
    const char* line;
  } cases[] = {
      {kSymlink, "c:\\temp.tmp", "cd %systemroot% > c:\\temp.tmp"},
      {kSymlink, "c:\\temp.tmp", "cd %userprofile% && cd > c:\\temp.tmp"},
      {kSymlink, "temp.tmp", "chcp 1252 > temp.tmp"},
      {kDanglingSymlink, "c:\\temp.tmp", "cd %systemroot% > c:\\temp.tmp"},
      {kDanglingSymlink, "temp.tmp", "chcp 437 > temp.tmp"},
      {kHardLink, "c:\\temp.tmp", "cd %systemroot% > c:\\temp.tmp"},
      {kFifo, "temp.tmp", "chcp 437 > temp.tmp"},
  };
  for (const Case& c : cases) {
    // The names repeat across cases, so the previous plant is removed before a new one is made.
    remove(c.name);
    switch (c.plant) {
      case kSymlink: ASSERT_EQ(0, symlink(precious.path.c_str(), c.name)); break;
      case kDanglingSymlink: ASSERT_EQ(0, symlink(missing.c_str(), c.name)); break;
      case kHardLink: ASSERT_EQ(0, link(precious.path.c_str(), c.name)); break;
      case kFifo: ASSERT_EQ(0, mkfifo(c.name, 0644)); break;
    }
    struct stat before;
    // lstat describes the plant itself, not what it points to. Comparing mode and inode afterwards
    // shows the name was neither replaced nor followed.
    ASSERT_EQ(0, lstat(c.name, &before));
    EXPECT_EQ(1, tavorin::command_interpreter(c.line)) << c.line << ", plant " << c.plant;
    EXPECT_TRUE(precious.Unchanged()) << c.line << ", plant " << c.plant;
    // For the dangling link, O_NOFOLLOW also keeps O_CREAT from creating the link's target.
    EXPECT_FALSE(Exists(missing)) << c.line;
    struct stat after;
    ASSERT_EQ(0, lstat(c.name, &after));
    EXPECT_EQ(before.st_mode, after.st_mode) << c.line;
    EXPECT_EQ(before.st_ino, after.st_ino) << c.line;
  }
}

TEST_F(CommandInterpreter, CreatesFilesWithMode0644LessTheUmask) {
  struct Case {
    mode_t umask;
    mode_t mode;
  } cases[] = {{022, 0644}, {0, 0644}, {077, 0600}, {0222, 0444}};
  // umask both sets a mask and returns the old one, which is restored at the end.
  mode_t saved = umask(022);
  for (const Case& c : cases) {
    // The file must be new in each case, because opening an existing file keeps its old mode.
    remove("temp.tmp");
    // The requested mode is 0644 masked by the umask: 0644 with 077 gives 0600, and with 0222
    // gives 0444.
    umask(c.umask);
    EXPECT_EQ(0, tavorin::command_interpreter("chcp 1252 > temp.tmp"));
    struct stat st;
    ASSERT_EQ(0, stat("temp.tmp", &st));
    EXPECT_EQ(c.mode, st.st_mode & 07777) << std::oct << c.umask;
  }
  umask(saved);
  // This makes the last file, created read-only under umask 0222, writable again.
  chmod("temp.tmp", 0644);
}

}  // namespace
