#include <fcntl.h>
#include <pwd.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "testing/in_temp_dir.h"
#include "testing/pty_session.h"
#include "toolkit/windows/shell.h"
#include "toolkit/windows/shell_internal.h"

namespace {

using tavorin::testing::PtyOptions;
using tavorin::testing::PtySession;
using tavorin::testing::ReadFile;
using tavorin::testing::TempDir;

const char kAnswer[] = "c:\\temp.tmp";

// Each test works in a fresh current directory of its own.
class Shell : public tavorin::testing::InTempDir {};

// Both queries, read-back half alone and whole, give empty texts, over
// buffers filled with '#' so that a text left unterminated would show.
void ExpectEmptyAnswers() {
  char user[255];
  char drive[2];
  memset(user, '#', sizeof user);
  memset(drive, '#', sizeof drive);
  EXPECT_STREQ("", tavorin::local_user_answer(user));
  EXPECT_STREQ("", tavorin::disk_system_answer(drive));
  memset(user, '#', sizeof user);
  memset(drive, '#', sizeof drive);
  EXPECT_STREQ("", Local_user(user));
  EXPECT_STREQ("", Disk_system(drive));
}

std::string Login() { return getpwuid(geteuid())->pw_name; }

// The read-back half of Local_user, on answer files written here.
TEST_F(Shell, LocalUserKeepsTheLastPartOfTheFirstLine) {
  struct Case {
    std::string answer;
    std::string user;
  } cases[] = {
      {"C:\\Users\\guest\n", "guest"},
      {"C:\\Documents and Settings\\guest\n", "guest"},
      {"guest\n", "guest"},
      {"C:\\Users\\guest", "guest"},      // No line end: no letter lost.
      {"C:\\Users\\guest\r\n", "guest"},
      {"C:\\Users\\guest\nC:\\Users\\other\n", "guest"},
      {"C:\\Users\\\n", ""},
      {"\n", ""},
      {"", ""},
      {"C:\\" + std::string(300, 'x') + "\n", std::string(251, 'x')},
  };
  for (const Case& c : cases) {
    dir_.Write(kAnswer, c.answer);
    char buffer[255];
    memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(buffer, tavorin::local_user_answer(buffer));
    EXPECT_EQ(c.user, buffer) << c.answer;
  }
}

TEST_F(Shell, DiskSystemKeepsTheFirstLetter) {
  struct Case {
    const char* answer;
    const char* drive;
  } cases[] = {
      {"D:\\WINNT\n", "D"},
      {"C:\\Windows\n", "C"},
      {"\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    dir_.Write(kAnswer, c.answer);
    char buffer[2] = {'#', '#'};
    EXPECT_EQ(buffer, tavorin::disk_system_answer(buffer));
    EXPECT_STREQ(c.drive, buffer) << c.answer;
  }
}

// No answer file, or one that cannot be read (here a directory of that
// name, which the command cannot write either): empty texts.
TEST_F(Shell, UnreadableAnswerGivesEmptyTexts) {
  char user[255];
  char drive[2];
  memset(user, '#', sizeof user);
  memset(drive, '#', sizeof drive);
  EXPECT_STREQ("", tavorin::local_user_answer(user));
  EXPECT_STREQ("", tavorin::disk_system_answer(drive));

  ASSERT_EQ(0, mkdir(kAnswer, 0755));
  memset(user, '#', sizeof user);
  memset(drive, '#', sizeof drive);
  EXPECT_STREQ("", Local_user(user));
  EXPECT_STREQ("", Disk_system(drive));
}

// Links planted under both names to a file of the user's outside: the
// queries read an empty answer, as for one that cannot be read, and the
// file keeps its content and its modification time.
TEST_F(Shell, NeverReadsOrWritesThroughALink) {
  TempDir elsewhere;
  std::string precious = elsewhere.Write("precious.txt", "D:\\Users\\intrus\n");
  const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, precious.c_str(), times, 0));
  ASSERT_EQ(0, symlink(precious.c_str(), kAnswer));
  ASSERT_EQ(0, symlink(precious.c_str(), "temp.tmp"));

  ExpectEmptyAnswers();
  accent_redir_dos();
  annul_accent_redir_dos();

  EXPECT_EQ("D:\\Users\\intrus\n", ReadFile(precious));
  struct stat st;
  ASSERT_EQ(0, stat(precious.c_str(), &st));
  EXPECT_EQ(1000000000, st.st_mtim.tv_sec);
  EXPECT_EQ(0, st.st_mtim.tv_nsec);
}

TEST_F(Shell, QueriesAndSettingsGoThroughTheStandIn) {
  char drive[2];
  EXPECT_STREQ("C", Disk_system(drive));
  EXPECT_EQ("C:\\Windows\n", ReadFile(kAnswer));

  char user[255];
  EXPECT_EQ(Login(), Local_user(user));
  EXPECT_EQ("C:\\Users\\" + Login() + "\n", ReadFile(kAnswer));

  accent_redir_dos();
  EXPECT_EQ("Page de codes active : 1252\n", ReadFile("temp.tmp"));
  annul_accent_redir_dos();
  EXPECT_EQ("Page de codes active : 437\n", ReadFile("temp.tmp"));
}

// The stand-in writes nothing to the program's own output, not even the
// report of the first cd of Local_user's line.
TEST_F(Shell, NothingReachesTheTerminal) {
  auto session = PtySession::Run(
      [] {
        char drive[2];
        char user[255];
        Disk_system(drive);
        accent_redir_dos();
        Local_user(user);
        annul_accent_redir_dos();
        printf("[%s][%s]", drive, user);
        return 0;
      },
      PtyOptions().Cwd(dir_.path()));
  EXPECT_EQ(0, session->Wait());
  EXPECT_EQ("[C][" + Login() + "]", session->output());
}

}  // namespace
