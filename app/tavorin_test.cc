// The whole dialogue of tavorin on a real terminal.
#include <string>

#include "gtest/gtest.h"
#include "testing/pty_session.h"
#include "testing/tavorin_dialogue.h"

namespace {

using tavorin::testing::kBanner;
using tavorin::testing::kFirstPrompt;
using tavorin::testing::kSecondPrompt;

using tavorin::testing::PtySession;
using tavorin::testing::TempDir;


struct Dialogue {
  int status;
  std::string output;  // everything after the two prompts
};

// Answers both prompts the way a user does at a terminal: the name, Enter,
// and Enter once more (the line after each name is swallowed), then a key at
// the final pause.
Dialogue converse(const TempDir& dir, const std::string& first, const std::string& second) {
  auto session = PtySession::Exec({TAVORIN_PROGRAM}, {false, false, dir.path()});
  EXPECT_TRUE(session->WaitFor(kBanner + kFirstPrompt)) << session->output();
  session->Send(first + "\rignored\r");
  EXPECT_TRUE(session->WaitFor(kSecondPrompt)) << session->output();
  session->Send(second + "\rignored\r");
  EXPECT_TRUE(session->WaitFor("...")) << session->output();
  session->Send("\r");
  int status = session->Wait();
  std::string output = session->output();
  std::string head = kBanner + kFirstPrompt + kSecondPrompt;
  EXPECT_EQ(head, output.substr(0, head.size()));
  return {status, output.substr(std::min(head.size(), output.size()))};
}

// Both verdicts, one row a pair of files: every piece echoed, the first
// file's before the second's, then the verdict and the pause.
TEST(Tavorin, EchoesEveryPieceAndEndsInTheVerdict) {
  const std::string line = std::string(300, 'x') + "\n";
  struct Case {
    const char* why;
    std::string first_content;
    std::string second_content;  // "=": the first file named twice
    std::string output;
  } cases[] = {
      {"second file longer", "a\nb\n", "a\nb\nc\n",
       "a\na\nb\nb\nc\nLes lignes 3 des fichiers sont diff\xe9rentes!..."},
      {"identical, named once with backslashes", "un\n100% %s\n", "=",
       "un\nun\n100% %s\n100% %s\n\n2 lignes scann\xe9"
       "es\nLes deux fichiers sont identiques\n..."},
      {"two empty files", "", "=",
       "\n0 lignes scann\xe9" "es\nLes deux fichiers sont identiques\n..."},
      {"long lines in pieces of 254", line + "fin\n", line + "FIN\n",
       line.substr(0, 254) + line.substr(0, 254) + line.substr(254) + line.substr(254) +
           "fin\nFIN\nLes lignes 3 des fichiers sont diff\xe9rentes!..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.Write("first.txt", c.first_content);
    std::string second = dir.path() + "\\first.txt";
    if (c.second_content != "=") second = dir.Write("second.txt", c.second_content);
    Dialogue run = converse(dir, "first.txt", second);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(c.output, run.output);
  }
}

TEST(Tavorin, StopsWhenAFileCannotBeOpenedOrRead) {
  TempDir dir;
  dir.Write("a.txt", "a\n");
  struct Case {
    const char* why;
    std::string first;
    std::string second;
    std::string output;
  } cases[] = {
      {"first missing, named with backslashes", "sub\\absent.txt", "a.txt",
       "\n!!! Une erreur est survenue durant l'ouverture du fichier sub/absent.txt, en mode r..."},
      {"second missing", "a.txt", "absent.txt",
       "\n!!! Une erreur est survenue durant l'ouverture du fichier absent.txt, en mode r..."},
      {"empty name", "", "a.txt",
       "\n!!! Une erreur est survenue durant l'ouverture du fichier , en mode r..."},
      {"a directory", dir.path(), "a.txt",
       "\n!!! Une erreur est survenue durant l'ouverture du fichier " + dir.path() +
           ", en mode r..."},
      {"a read error", "a.txt", "/proc/self/mem",
       "\n!!! Une erreur est survenue durant la lecture du fichier /proc/self/mem..."},
  };
  for (const Case& c : cases) {
    Dialogue run = converse(dir, c.first, c.second);
    EXPECT_EQ(1, run.status) << c.why;
    EXPECT_EQ(c.output, run.output) << c.why;
  }
}

TEST(Tavorin, TakesAnEmptyNameWhenInputEndsBeforeTheNames) {
  TempDir dir;
  auto session = PtySession::Exec({TAVORIN_PROGRAM}, {false, false, dir.path()});
  ASSERT_TRUE(session->WaitFor(kFirstPrompt));
  session->Send("\x04");  // Ctrl-D at the start of a line: end of input
  ASSERT_TRUE(session->WaitFor(kSecondPrompt));
  session->Send("\x04");
  EXPECT_TRUE(session->WaitFor("du fichier , en mode r..."));
  session->Send("\x04");
  EXPECT_EQ(1, session->Wait());
}

}  // namespace
