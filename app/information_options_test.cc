// --help and --version: answered on standard output, whatever it is, with no
// relaunch and no dialogue; every near miss leaves the dialogue as it was.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/tavorin_dialogue.h"

namespace {

using tavorin::testing::ChildResult;
using tavorin::testing::PtyOptions;
using tavorin::testing::RunChild;

// The exact bytes of the answers in a Latin-1 locale.
const std::string kVersion = std::string("tavorin ") + TAVORIN_VERSION_TEXT +
                             "\n"
                             "Copyright (C) 2026 The Tavorin authors\n"
                             "Licence MIT <https://opensource.org/licenses/MIT>\n"
                             "Ceci est un logiciel libre : vous pouvez le modifier et le redistribuer.\n"
                             "Il n'y a AUCUNE GARANTIE, dans les limites permises par la loi.\n";
const std::string kBannerStart = "</---";

// The child's locale is fixed, and no X display is reachable: an answer that
// went through the relaunch would fail in xterm instead of answering.
void fix_environment() {
  setenv("LC_ALL", "C", 1);
  unsetenv("LC_CTYPE");
  unsetenv("LANG");
  unsetenv("DISPLAY");
}

[[noreturn]] void exec_tavorin(const char* option) {
  fix_environment();
  execl(TAVORIN_PROGRAM, TAVORIN_PROGRAM, option, static_cast<char*>(nullptr));
  _exit(127);
}

// Runs tavorin with `option` and standard output a regular file, a pipe or a
// terminal; returns its status and what it wrote there.
ChildResult run_with_output(const char* option, const std::string& output) {
  if (output == "file") {
    return RunChild([&]() -> int { exec_tavorin(option); });
  }
  if (output == "pipe") {
    // The child reads the pipe and hands on what it read and the status.
    return RunChild([&] {
      int ends[2];
      if (pipe(ends) != 0) return 126;
      pid_t pid = fork();
      if (pid == 0) {
        dup2(ends[1], 1);
        close(ends[0]);
        close(ends[1]);
        exec_tavorin(option);
      }
      close(ends[1]);
      char buffer[4096];
      ssize_t got;
      while ((got = read(ends[0], buffer, sizeof buffer)) > 0) {
        if (write(1, buffer, static_cast<size_t>(got)) != got) return 125;
      }
      int status = 0;
      waitpid(pid, &status, 0);
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    });
  }
  auto session = tavorin::testing::StartTavorin(
      TAVORIN_PROGRAM,
      PtyOptions().Unset({"LC_CTYPE", "LANG", "DISPLAY"}).Set({"LC_ALL=C"}), {option});
  ChildResult result;
  result.status = session->Wait();
  result.out = session->output();
  return result;
}

TEST(InformationOptions, AnswerOnEveryKindOfOutputWithoutDialogue) {
  for (const char* output : {"file", "pipe", "terminal"}) {
    SCOPED_TRACE(output);
    ChildResult version = run_with_output("--version", output);
    EXPECT_EQ(0, version.status);
    EXPECT_EQ(kVersion, version.out);

    ChildResult help = run_with_output("--help", output);
    EXPECT_EQ(0, help.status);
    EXPECT_EQ(0u, help.out.find("Utilisation : tavorin [swxterm] [[--] FICHIER1 FICHIER2]\n"))
        << help.out;
    // French letters come through the accent hook: Latin-1 bytes here.
    EXPECT_NE(std::string::npos, help.out.find("appuyez deux fois sur Entr\xe9" "e")) << help.out;
    EXPECT_NE(std::string::npos, help.out.find("  --version  affiche la version et quitte\n"));
    EXPECT_EQ(std::string::npos, help.out.find(kBannerStart));
    ASSERT_GE(help.out.size(), 18u);
    EXPECT_EQ("man tavorin\n", help.out.substr(help.out.size() - 12));
  }
}

TEST(InformationOptions, AnAnswerThatCannotBeWrittenFails) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    ChildResult run = RunChild([&] {
      int full = open("/dev/full", O_WRONLY);
      if (full < 0 || dup2(full, 1) < 0) return 126;
      exec_tavorin(option);
    });
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("tavorin: erreur d'\xe9" "criture: No space left on device\n", run.err);
  }
}

// Only the exact spellings answer; a near miss is an option tavorin does
// not have, refused with the usage text and status 2.
TEST(InformationOptions, NearMissesAreRefusedWithTheUsage) {
  for (const char* argument : {"--Version", "--help=x", "-h", "--versio", "-version"}) {
    SCOPED_TRACE(argument);
    ChildResult run = RunChild([&]() -> int { exec_tavorin(argument); });
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_NE(std::string::npos,
              run.err.find("\nUtilisation : tavorin [swxterm] [[--] FICHIER1 FICHIER2]\n"))
        << run.err;
  }
}

}  // namespace
