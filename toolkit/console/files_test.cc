#include <errno.h>
#include <grp.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/locale.h"
#include "testing/temp_dir.h"
#include "toolkit/console/console.h"

namespace {

using tavorin::testing::RunChild;
using tavorin::testing::RunWithoutInput;
using tavorin::testing::TempDir;

TEST(OuvreFichier, OpensAPathWrittenWithBackslashes) {
  TempDir dir;
  dir.Write("notes.txt", "contenu\n");
  std::string name = dir.path() + "\\notes.txt";
  FILE* stream = ouvre_fichier(name.c_str(), "r");
  ASSERT_NE(nullptr, stream);
  char line[32] = "";
  EXPECT_STREQ("contenu\n", fgets(line, sizeof line, stream));
  fclose(stream);
  EXPECT_EQ(dir.path() + "\\notes.txt", name) << "the caller's name is not changed";
}

// Every failure writes the message with the converted name and the mode,
// pauses on the same line and ends the process with status 1.
TEST(OuvreFichier, StopsTheProgramWhenTheFileCannotBeOpened) {
  TempDir dir;
  std::string base = dir.path();
  struct Case {
    const char* why;
    std::string name;
    std::string shown;
  } cases[] = {
      {"missing, typed with backslashes", base + "\\absent\\x.txt", base + "/absent/x.txt"},
      {"empty name", "", ""},
      {"a directory", base, base},
  };
  for (const Case& c : cases) {
    auto result = RunChild(
        [&] {
          ouvre_fichier(c.name.c_str(), "r");
          return 0;
        },
        "\n");
    EXPECT_EQ(1, result.status) << c.why;
    EXPECT_EQ("\n!!! Une erreur est survenue durant l'ouverture du fichier " + c.shown +
                  ", en mode r...",
              result.out)
        << c.why;
  }
}

TEST(OuvreFichier, CutsAVeryLongNameInItsMessage) {
  std::string name(5000, 'n');
  auto result = RunChild([&] {
    ouvre_fichier(name.c_str(), "w");
    return 0;
  });
  EXPECT_EQ(1, result.status);
  EXPECT_NE(std::string::npos, result.out.find(std::string(4095, 'n') + ", en mode w..."));
}

// On a UTF-8 terminal the name is shown in UTF-8: a UTF-8 name as it is, a
// Latin-1 name converted. A very long Latin-1 name doubles in size: the
// message still fits chfunc, cut between two characters.
TEST(OuvreFichier, ShowsTheNameInUtf8OnAUtf8Terminal) {
  TempDir dir;
  std::string base = dir.path();
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {base + "/r\xc3\xa9sum\xc3\xa9.txt", base + "/r\xc3\xa9sum\xc3\xa9.txt"},
      {base + "\\r\xe9sum\xe9.txt", base + "/r\xc3\xa9sum\xc3\xa9.txt"},
  };
  for (const Case& c : cases) {
    auto result = RunChild(
        [&] {
          tavorin::testing::UseUtf8Locale();
          ouvre_fichier(c.name.c_str(), "r");
          return 0;
        },
        "\n");
    EXPECT_EQ(1, result.status) << c.name;
    EXPECT_EQ("\n!!! Une erreur est survenue durant l'ouverture du fichier " + c.shown +
                  ", en mode r...",
              result.out);
  }

  std::string longest(5000, '\xe9');
  auto result = RunChild([&] {
    tavorin::testing::UseUtf8Locale();
    ouvre_fichier(longest.c_str(), "w");
    return 0;
  });
  EXPECT_EQ(1, result.status);
  std::string shown;
  for (int i = 0; i < 2047; ++i) shown += "\xc3\xa9";
  EXPECT_NE(std::string::npos, result.out.find("fichier " + shown + ", en mode w..."));
}

// A name is shown with its control characters in caret notation: no name
// clears the screen, forges a verdict, moves the cursor or retitles the
// window. On a UTF-8 terminal the hook's conversion comes first, so a
// Latin-1 C1 byte is shown as the control character it stands for.
TEST(OuvreFichier, ShowsTheNameWithItsControlsInCaretNotation) {
  TempDir dir;
  const std::string base = dir.path() + "/";
  struct Case {
    std::string name;
    bool utf8;
    std::string shown;
  } cases[] = {
      {"\x1b[2J\x1b[HLes deux fichiers sont identiques\n", false,
       "^[[2J^[[HLes deux fichiers sont identiques^J"},
      {"a\rb\x7f\x1b]0;titre\x07\tc.txt", false, "a^Mb^?^[]0;titre^G\tc.txt"},
      {"\x9b" "2J\xe9t\xe9", false, "M-^[2J\xe9t\xe9"},
      {"\xc2\x9b" "2J", false, "\xc2M-^[2J"},
      {"\x1b[2J\r", true, "^[[2J^M"},
      {"\x9b" "2J\xe9t\xe9", true, "M-^[2J\xc3\xa9t\xc3\xa9"},
      {"\xc2\x9b" "2J\xc3\xa9t\xc3\xa9", true, "M-^[2J\xc3\xa9t\xc3\xa9"},
  };
  for (const Case& c : cases) {
    std::string name = base + c.name;
    auto result = RunChild(
        [&] {
          if (c.utf8) tavorin::testing::UseUtf8Locale();
          ouvre_fichier(name.c_str(), "r");
          return 0;
        },
        "\n");
    EXPECT_EQ(1, result.status) << c.shown;
    EXPECT_EQ("\n!!! Une erreur est survenue durant l'ouverture du fichier " + base + c.shown +
                  ", en mode r...",
              result.out);
  }
}

// --- Opening that reports -----------------------------------------------------

struct Opening {
  std::string name;
  const char* mode;
};

// Opens each name through ouvre_fichier_statut in a child with standard
// input closed, dropping root rights first when `unprivileged`; gives, per
// name, "ok " and the file's first line, or the errno's name. Nothing may
// be written or read.
std::vector<std::string> OpenEach(const std::vector<Opening>& openings,
                                  bool unprivileged = false) {
  auto result = RunWithoutInput([&] {
    if (unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      return std::string("cannot drop root rights");
    }
    std::string report;
    for (const Opening& o : openings) {
      errno = 0;
      FILE* stream = ouvre_fichier_statut(o.name.c_str(), o.mode);
      if (stream == nullptr) {
        report += std::string(strerrorname_np(errno) ? strerrorname_np(errno) : "no errno") + "\n";
        continue;
      }
      char line[64] = "";
      if (fgets(line, sizeof line, stream) == nullptr) line[0] = '\0';
      fclose(stream);
      report += "ok " + std::string(line, strcspn(line, "\n")) + "\n";
    }
    return report;
  });
  EXPECT_EQ(0, result.status) << "standard input was read";
  EXPECT_EQ("", result.out);
  EXPECT_EQ("", result.err);
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = result.report.find('\n', at)) != std::string::npos;
       at = end + 1) {
    lines.push_back(result.report.substr(at, end - at));
  }
  EXPECT_EQ(openings.size(), lines.size()) << result.report;
  return lines;
}

TEST(OuvreFichierStatut, OpensOrReportsWhy) {
  TempDir dir;
  const std::string base = dir.path();
  dir.Write("notes.txt", "contenu\n");
  ASSERT_LT(base.size() + 20, 254u);
  struct Case {
    const char* why;
    Opening opening;
    std::string expected;
  } cases[] = {
      {"backslashes read as slashes", {base + "\\notes.txt", "r"}, "ok contenu"},
      {"created for writing", {base + "\\nouveau.txt", "w"}, "ok "},
      {"missing, typed with backslashes", {base + "\\absent\\x.txt", "r"}, "ENOENT"},
      {"empty name", {"", "r"}, "ENOENT"},
      {"a directory", {base, "r"}, "EISDIR"},
      {"a directory with its separator", {base + "\\", "r"}, "EISDIR"},
      {"a directory for writing", {base, "w"}, "EISDIR"},
      {"a file taken for a directory", {base + "/notes.txt/x", "r"}, "ENOTDIR"},
      {"254 characters: tried", {std::string(254, 'n'), "r"}, "ENOENT"},
      {"255 characters: too long", {std::string(255, 'n'), "r"}, "ENAMETOOLONG"},
      {"far too long", {std::string(5000, 'n'), "w"}, "ENAMETOOLONG"},
      {"an invalid mode", {base + "/notes.txt", "z"}, "EINVAL"},
  };
  std::vector<Opening> openings;
  for (const Case& c : cases) openings.push_back(c.opening);
  std::vector<std::string> got = OpenEach(openings);
  ASSERT_EQ(std::size(cases), got.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(cases[i].expected, got[i]) << cases[i].why;
  EXPECT_EQ("", tavorin::testing::ReadFile(base + "/nouveau.txt"));
  struct stat st;
  EXPECT_NE(0, stat((base + "\\nouveau.txt").c_str(), &st)) << "the name was not converted";
}

// Permissions apply to an unprivileged user only: the child drops root
// rights when it has them.
TEST(OuvreFichierStatut, ReportsAFileThatCannotBeRead) {
  TempDir dir;
  ASSERT_EQ(0, chmod(dir.path().c_str(), 0711));
  std::string secret = dir.Write("secret.txt", "x\n");
  std::string open = dir.Write("open.txt", "lisible\n");
  ASSERT_EQ(0, chmod(secret.c_str(), 0));
  ASSERT_EQ(0, chmod(open.c_str(), 0644));
  std::vector<std::string> got = OpenEach({{secret, "r"}, {open, "r"}, {secret, "w"}}, true);
  EXPECT_EQ((std::vector<std::string>{"EACCES", "ok lisible", "EACCES"}), got);
}

}  // namespace
