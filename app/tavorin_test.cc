// The whole dialogue of tavorin on a real terminal.
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/tavorin_dialogue.h"
#include "testing/temp_dir.h"

namespace {

using namespace tavorin::testing;

const char kProgram[] = TAVORIN_PROGRAM;

// The whole dialogue in `dir`; the output is what follows the two prompts.
Conversation converse(const TempDir& dir, const std::string& first, const std::string& second) {
  Conversation run = Converse(kProgram, PtyOptions().Cwd(dir.path()), first, second);
  std::string head = kBanner + kFirstPrompt + kSecondPrompt;
  EXPECT_EQ(head, run.output.substr(0, head.size()));
  run.output.erase(0, std::min(head.size(), run.output.size()));
  return run;
}

// Both verdicts, one row a pair of files: every line echoed whole, the
// first file's before the second's, then the verdict and the pause.
TEST(Tavorin, EchoesEveryLineAndEndsInTheVerdict) {
  const std::string line = std::string(300, 'x') + "\n";
  struct Case {
    const char* why;
    std::string first_content;
    std::string second_content;  // "=": the first file named twice
    std::string output;
  } cases[] = {
      {"second file longer", "a\nb\n", "a\nb\nc\n",
       "a\na\nb\nb\nc\nfin du premier fichier\nLes lignes 3 des fichiers sont diff\xe9rentes!..."},
      {"identical, named once with backslashes", "un\n100% %s\n", "=",
       "un\nun\n100% %s\n100% %s\n\n2 lignes scann\xe9"
       "es\nLes deux fichiers sont identiques\n..."},
      {"two empty files", "", "=",
       "\n0 lignes scann\xe9" "es\nLes deux fichiers sont identiques\n..."},
      {"long lines echoed whole, counted as lines", line + "fin\n", line + "FIN\n",
       line + line + "fin\nFIN\n^ colonne 1\nLes lignes 2 des fichiers sont diff\xe9rentes!..."},
      {"lines of many pieces, then a difference", line + line + "a\tb\n", line + line + "a\tc\n",
       line + line + line + line +
           "a\tb\na\tc\n        ^ colonne 3\nLes lignes 3 des fichiers sont diff\xe9rentes!..."},
      {"identical lines of many pieces", line + line, "=",
       line + line + line + line +
           "\n2 lignes scann\xe9" "es\nLes deux fichiers sont identiques\n..."},
      // The verdict begins a line of its own, wherever the echo stopped.
      {"last lines without line ends", "x", "y",
       "xy\ncolonne 1\nLes lignes 1 des fichiers sont diff\xe9rentes!..."},
      {"long lines differing in their first piece", "a" + line, "b" + line,
       "a" + line + "b" + line + "colonne 1\nLes lignes 1 des fichiers sont diff\xe9rentes!..."},
      {"only the line ends differ", "un\r\ndeux\r\n", "un\ndeux\n",
       "un\r\nun\nfin de ligne diff\xe9rente: CR LF / LF\nLes lignes 1 des fichiers sont "
       "diff\xe9rentes!..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.Write("first.txt", c.first_content);
    std::string second = dir.path() + "\\first.txt";
    if (c.second_content != "=") second = dir.Write("second.txt", c.second_content);
    Conversation run = converse(dir, "first.txt", second);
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
    Conversation run = converse(dir, c.first, c.second);
    EXPECT_EQ(1, run.status) << c.why;
    EXPECT_EQ(c.output, run.output) << c.why;
  }
}

TEST(Tavorin, TakesAnEmptyNameWhenInputEndsBeforeTheNames) {
  TempDir dir;
  auto session = StartTavorin(kProgram, PtyOptions().Cwd(dir.path()));
  ASSERT_TRUE(session->WaitFor(kFirstPrompt));
  session->Send("\x04");  // Ctrl-D at the start of a line: end of input
  ASSERT_TRUE(session->WaitFor(kSecondPrompt));
  session->Send("\x04");
  EXPECT_TRUE(session->WaitFor("du fichier , en mode r..."));
  session->Send("\x04");
  EXPECT_EQ(1, session->Wait());
}

const char kLongName[] = "\n!!! Le nom du fichier est trop long : 254 caract\xe8res au plus...";

// Names as users give them: piped from a file with CR LF line ends, of
// exactly 254 characters (the same two Enters as any other), or longer,
// which is refused whole.
TEST(Tavorin, TakesNamesAsUsersGiveThem) {
  TempDir dir;
  const std::string name254(254, 'n');
  dir.Write("a.txt", "un\n");
  dir.Write(name254, "un\n");
  const std::string prompts = kFirstPrompt + kSecondPrompt;
  const std::string identical =
      prompts + "un\nun\n\n1 lignes scann\xe9" "es\nLes deux fichiers sont identiques\n...";
  struct Case {
    const char* why;
    std::string input;
    int status;
    std::string output;  // after the banner
  } cases[] = {
      {"CR LF line ends", "a.txt\r\n\r\na.txt\r\n\r\n\r\n", 0, identical},
      {"254 characters, then Enter twice", name254 + "\n\n" + "a.txt\n\n\n", 0, identical},
      {"254 characters and CR LF", name254 + "\r\n\r\na.txt\r\n\r\n\r\n", 0, identical},
      {"255 characters", std::string(255, 'n') + "\n\na.txt\n\n\n", 1, kFirstPrompt + kLongName},
      {"255 characters and CR LF", std::string(255, 'n') + "\r\n\r\n", 1,
       kFirstPrompt + kLongName},
      {"a second name of 300 characters", "a.txt\n\n" + std::string(300, 'n') + "\n\n\n", 1,
       prompts + kLongName},
      // Only a CR right before the line end goes: "a.txt^Mx" is not a.txt.
      {"a CR inside", "a.txt\rx\n\na.txt\n\n\n", 1,
       prompts + "\n!!! Une erreur est survenue durant l'ouverture du fichier a.txt"},
  };
  for (const Case& c : cases) {
    auto session = StartTavorin(kProgram, PtyOptions().Cwd(dir.path()).PipedInput(c.input));
    EXPECT_EQ(c.status, session->Wait()) << c.why;
    EXPECT_EQ(kBanner + c.output, session->output().substr(0, kBanner.size() + c.output.size()))
        << c.why;
    if (c.status == 0 || c.output.find(kLongName) != std::string::npos) {
      EXPECT_EQ(kBanner.size() + c.output.size(), session->output().size()) << c.why;
    }
  }
}

// A name too long for the dialogue is read whole before it is refused: the
// pause then waits for the user instead of taking the rest of the name.
TEST(Tavorin, RefusesATooLongTypedNameAndWaits) {
  TempDir dir;
  auto session = StartTavorin(kProgram, PtyOptions().Cwd(dir.path()));
  ASSERT_TRUE(session->WaitFor(kFirstPrompt));
  session->Send(std::string(600, 'n') + "\r");
  ASSERT_TRUE(session->WaitFor(kLongName));
  EXPECT_TRUE(session->WaitUntilReadingInput());
  session->Send("\r");
  EXPECT_EQ(1, session->Wait());
  EXPECT_EQ(kBanner + kFirstPrompt + kLongName, session->output());
}

// A name that drives the terminal is shown in caret notation where the
// program writes it: here the read failure (a link to a file that cannot be
// read, named with escape sequences).
TEST(Tavorin, ShowsANameThatCannotBeReadSafely) {
  TempDir dir;
  dir.Write("a.txt", "a\n");
  const std::string hostile = "\x1b[2J\x1b[HLes deux fichiers sont identiques\x9b" "8m";
  ASSERT_EQ(0, symlink("/proc/self/mem", (dir.path() + "/" + hostile).c_str()));
  const std::string input = "a.txt\n\n" + hostile + "\n\n\n";
  auto session = StartTavorin(kProgram, PtyOptions().Cwd(dir.path()).PipedInput(input));
  EXPECT_EQ(1, session->Wait());
  EXPECT_EQ(kBanner + kFirstPrompt + kSecondPrompt +
                "\n!!! Une erreur est survenue durant la lecture du fichier "
                "^[[2J^[[HLes deux fichiers sont identiquesM-^[8m...",
            session->output());
}

// The two names as arguments: the same banner, echo, marker, verdict and
// pause as the dialogue, without the prompts. "--" lets a name begin with -.
TEST(Tavorin, TakesTheNamesAsArguments) {
  TempDir dir;
  dir.Write("a.txt", "un\ndeux\n");
  dir.Write("-b.txt", "un\nDeux\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;
  } cases[] = {
      {{"a.txt", "a.txt"}, 0,
       "un\nun\ndeux\ndeux\n\n2 lignes scann\xe9" "es\nLes deux fichiers sont identiques\n..."},
      {{"--", "a.txt", "-b.txt"}, 0,
       "un\nun\ndeux\nDeux\n^ colonne 1\nLes lignes 2 des fichiers sont diff\xe9rentes!..."},
      {{"a.txt", "--", "-b.txt"}, 0,
       "un\nun\ndeux\nDeux\n^ colonne 1\nLes lignes 2 des fichiers sont diff\xe9rentes!..."},
      {{"a.txt", "absent"}, 1,
       "\n!!! Une erreur est survenue durant l'ouverture du fichier absent, en mode r..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto session = StartTavorin(kProgram, PtyOptions().Cwd(dir.path()), c.args);
    ASSERT_TRUE(session->WaitFor("..."));
    EXPECT_TRUE(session->WaitUntilReadingInput());
    session->Send("\r");
    EXPECT_EQ(c.status, session->Wait());
    EXPECT_EQ(kBanner + c.output, session->output());
  }
}

// Any other command line is refused on standard error with status 2, before
// the banner and before any relaunch: standard output here is a file, which
// would otherwise open a window (DISPLAY is unset, so it would run in place).
TEST(Tavorin, RefusesAnyOtherCommandLineWithItsUsage) {
  const std::vector<std::string> refused[] = {
      {"a"},           {"a", "b", "c"}, {"-x", "a", "b"}, {"a", "-b"},    {"--"},
      {"--", "a"},     {"-"},           {"swxterm", "a"}, {"swxterm", "a", "b", "c"},
      {"swxterm", "--help"}, {"--verbose"}, {"swxtermx"},
  };
  const std::string usage =
      "Utilisation : tavorin [swxterm] [[--] FICHIER1 FICHIER2]\n"
      "         ou : tavorin --help | --version\n";
  for (const std::vector<std::string>& args : refused) {
    SCOPED_TRACE(::testing::PrintToString(args));
    ChildResult run = RunChild([&] {
      setenv("LC_ALL", "C", 1);
      unsetenv("DISPLAY");
      std::vector<char*> argv = {const_cast<char*>(kProgram)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(kProgram, argv.data());
      return 127;
    });
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("", run.out);
    ASSERT_EQ(0u, run.err.find("tavorin: ")) << run.err;
    EXPECT_EQ(usage, run.err.substr(run.err.find('\n') + 1));
  }
}

// The caret follows the terminal's width, as the terminal tells it: the
// text goes before it near the right margin, a line that wraps is marked on
// its last row, and a character on a row above has the column alone.
TEST(Tavorin, DrawsTheCaretWithinTheTerminalsWidth) {
  TempDir dir;
  dir.Write("a.txt", std::string(30, 'w') + "a\n" + std::string(50, 'w') + "a\n");
  dir.Write("near.txt", std::string(30, 'w') + "b\n");
  dir.Write("far.txt", std::string(30, 'w') + "a\n" + std::string(50, 'w') + "b\n");
  dir.Write("up.txt", std::string(30, 'w') + "a\n" + "v" + std::string(49, 'w') + "a\n");
  struct Case {
    const char* second;
    std::string marker;
  } cases[] = {
      {"near.txt", std::string(19, ' ') + "colonne 31 ^\n"},
      {"far.txt", std::string(10, ' ') + "^ colonne 51\n"},
      {"up.txt", "colonne 1\n"},
  };
  for (const Case& c : cases) {
    auto session =
        StartTavorin(kProgram, PtyOptions().Cwd(dir.path()).Columns(40), {"a.txt", c.second});
    ASSERT_TRUE(session->WaitFor("..."));
    session->Send("\r");
    EXPECT_EQ(0, session->Wait());
    EXPECT_NE(std::string::npos,
              session->output().find("\n" + c.marker + "Les lignes "))
        << c.second << ": " << session->output();
  }
}

}  // namespace
