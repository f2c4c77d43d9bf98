#include <dirent.h>
#include <errno.h>
#include <grp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/failing_alloc.h"
#include "testing/in_temp_dir.h"
#include "testing/locale.h"
#include "testing/pty_session.h"
#include "toolkit/listing/listing.h"

namespace {

using namespace tavorin::testing;

// The names of a directory in the order its stream yields them.
std::vector<std::string> StreamOrder(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return names;
  while (const struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "last line without a line end";
  return lines;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Each test works in a fresh directory of its own, the current directory
// for the test's duration, so that paths such as "top" stay short.
class Listing : public InTempDir {
 protected:
  static void Dir(const std::string& path, mode_t mode = 0755) {
    ASSERT_EQ(0, mkdir(path.c_str(), mode)) << path;
    ASSERT_EQ(0, chmod(path.c_str(), mode)) << path;  // Whatever the umask.
  }
  void File(const std::string& path) const { dir_.Write(path, ""); }
  // Adds files f0, f1, ... to `directory` until at least one of them comes
  // before `entry` in the stream, whatever order the file system keeps.
  void FilesBefore(const std::string& directory, const std::string& entry) const {
    for (int i = 0; i < 100; ++i) {
      File(directory + "/f" + std::to_string(i));
      std::vector<std::string> order = StreamOrder(directory);
      if (order.front() != entry) return;
    }
    FAIL() << "no file comes before " << entry;
  }
  static void Link(const std::string& target, const std::string& path) {
    ASSERT_EQ(0, symlink(target.c_str(), path.c_str())) << path;
  }

  // top: a.txt c.TXT Makefile notes. sub/b.txt
  void ExampleTree() const {
    Dir("top");
    for (const char* name : {"top/a.txt", "top/c.TXT", "top/Makefile", "top/notes."}) File(name);
    Dir("top/sub");
    File("top/sub/b.txt");
  }

  static std::string List(const char* directory, int recursive, const char* extensions) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    listing_doss(directory, out, recursive, extensions);
    fclose(out);
    std::string result(text, size);
    free(text);
    return result;
  }

};

TEST_F(Listing, ExampleTreeInStreamOrderWithSubtreesInPlace) {
  ExampleTree();
  struct Case {
    const char* extensions;
    int recursive;
    std::set<std::string> kept;  // Files of top that are written.
  } cases[] = {
      {"*.txt", 1, {"a.txt"}},
      {"txt:", 1, {"a.txt", "notes."}},
      {"*.txt", 0, {"a.txt"}},
      {"", 1, {"a.txt", "c.TXT", "Makefile", "notes."}},
  };
  for (const Case& c : cases) {
    std::string expected;
    for (const std::string& name : StreamOrder("top")) {
      if (name == "sub") {
        if (c.recursive != 0) expected += "top\\sub\\b.txt\n";
      } else if (c.kept.count(name) != 0) {
        expected += "top\\" + name + "\n";
      }
    }
    EXPECT_EQ(expected, List("top", c.recursive, c.extensions))
        << c.extensions << " recursive " << c.recursive;
  }
}

TEST_F(Listing, SubtreeLinesComeWhereTheSubdirectoryStands) {
  Dir("top");
  for (const char* name : {"top/1", "top/2", "top/3", "top/4", "top/5"}) {
    Dir(name);
    File(std::string(name) + "/f");
    File(std::string(name) + ".f");
  }
  std::string expected;
  for (const std::string& name : StreamOrder("top")) {
    expected += "top\\" + name + (name.size() == 1 ? "\\f\n" : "\n");
  }
  EXPECT_EQ(expected, List("top", 1, ""));
}

// The top path is opened with slashes; the lines keep the path as given.
TEST_F(Listing, PathsAreOpenedWithSlashesAndWrittenAsGiven) {
  ExampleTree();
  EXPECT_EQ("top\\sub\\b.txt\n", List("top\\sub", 1, "txt"));
  std::string absolute = dir_.path() + "/top";
  EXPECT_EQ(Sorted({absolute + "\\a.txt", absolute + "\\sub\\b.txt"}),
            Sorted(Lines(List(absolute.c_str(), 1, "*.txt"))));
}

// A backslash inside a name is part of the name, not a separator.
TEST_F(Listing, NamesHoldingABackslashAreUsedAsTheyAre) {
  Dir("top");
  File("top/a\\b.txt");
  Dir("top/x\\y");
  File("top/x\\y/f.txt");
  Dir("top/x");  // "top\x\y" read as a path would lead here, into nothing.
  EXPECT_EQ(Sorted({"top\\a\\b.txt", "top\\x\\y\\f.txt"}), Sorted(Lines(List("top", 1, "txt"))));
}

TEST_F(Listing, EmptyDirectoryWritesNothing) {
  Dir("top");
  EXPECT_EQ("", List("top", 1, ""));
}

TEST_F(Listing, LinkToADirectoryIsEnteredAndNeverWritten) {
  Dir("top");
  Dir("top/real");
  File("top/real/x.txt");
  Link("real", "top/link");
  Link("real/x.txt", "top/file_link");
  EXPECT_EQ(Sorted({"top\\real\\x.txt", "top\\link\\x.txt", "top\\file_link"}),
            Sorted(Lines(List("top", 1, ""))));
  EXPECT_EQ("top\\file_link\n", List("top", 0, ""));
}

// A link to a missing target, or in a loop, cannot be followed; it is listed
// like a file, filter included, and the walk goes on.
TEST_F(Listing, DanglingAndLoopingLinksAreListedLikeFiles) {
  Dir("top");
  File("top/a.txt");
  Link("missing", "top/gone.txt");
  Link("loop2.txt", "top/loop1.txt");
  Link("loop1.txt", "top/loop2.txt");
  Link("missing", "top/gone.doc");
  EXPECT_EQ(Sorted({"top\\a.txt", "top\\gone.txt", "top\\loop1.txt", "top\\loop2.txt"}),
            Sorted(Lines(List("top", 1, "txt"))));
}

// A link back up the tree would make the walk endless; what it leads to is
// being listed already.
TEST_F(Listing, LinkBackUpTheTreeIsNotEnteredAgain) {
  ExampleTree();
  Link("..", "top/sub/up");
  Link(".", "top/self");
  Link(dir_.path() + "/top", "top/sub/top");
  EXPECT_EQ(Sorted({"top\\a.txt", "top\\c.TXT", "top\\Makefile", "top\\notes.",
                    "top\\sub\\b.txt"}),
            Sorted(Lines(List("top", 1, ""))));
}

TEST_F(Listing, LongestDotNameIsMatchedWhole) {
  Dir("top");
  std::string name = "." + std::string(254, 'e');
  File("top/" + name);
  File("top/other.e");
  EXPECT_EQ("top\\" + name + "\n", List("top", 1, std::string(254, 'e').c_str()));
}

// A name may hold any byte but "/" and NUL. Listed to a terminal, a line
// shows its control characters in caret notation, a subdirectory's name in
// the path included, so that no name clears the screen, moves the cursor,
// retitles the window or forges a line of its own. Listed to a file, every
// byte stays as read.
TEST_F(Listing, HostileNamesAreShownAtATerminalAndKeptInAFile) {
  const std::string sub = "d\x1b]0;titre\x07";
  const std::string name = "a\x1b[2J\x1b[Hb\rc\nf\x7f\x9b" "1m\xc2\x9b" "31m\t\xe9.txt";
  Dir("top");
  Dir("top/" + sub);
  File("top/" + sub + "/" + name);

  FILE* file = fopen("list", "w");
  ASSERT_NE(nullptr, file);
  listing_doss("top", file, 1, "");
  fclose(file);
  EXPECT_EQ("top\\" + sub + "\\" + name + "\n", ReadFile("list"));

  struct Case {
    bool utf8;
    std::string shown;
  } cases[] = {
      {false, "top\\d^[]0;titre^G\\a^[[2J^[[Hb^Mc^Jf^?M-^[1m\xc2M-^[31m\t\xe9.txt\n"},
      {true, "top\\d^[]0;titre^G\\a^[[2J^[[Hb^Mc^Jf^?\x9b" "1mM-^[31m\t\xe9.txt\n"},
  };
  for (const Case& c : cases) {
    auto session = PtySession::Run(
        [&] {
          if (c.utf8) UseUtf8Locale();
          listing_doss("top", stdout, 1, "");
          return 0;
        },
        PtyOptions().Cwd(dir_.path()));
    ASSERT_NE(nullptr, session);
    EXPECT_EQ(0, session->Wait()) << c.utf8;
    EXPECT_EQ(c.shown, session->output()) << c.utf8;
  }
}

// --- Failures end the program -------------------------------------------------

// In a forked child: drops root rights (so that permissions apply), lists
// `directory` to standard output, fully buffered as when it is piped, and
// returns 0 if the listing returned. The working directory `cwd` is made
// searchable for the unprivileged user.
std::unique_ptr<PtySession> ListInChild(const std::string& cwd, const char* directory) {
  if (chmod(cwd.c_str(), 0711) != 0) return nullptr;
  return PtySession::Run(
      [directory] {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
                               setuid(65534) != 0)) {
          return 99;
        }
        setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
        listing_doss(directory, stdout, 1, "");
        return 0;
      },
      PtyOptions().Cwd(cwd));
}

// Lists `directory` in a child that fails: answers its pause, expects status
// 1 and gives what it wrote.
std::string FailedListing(const std::string& cwd, const char* directory) {
  auto session = ListInChild(cwd, directory);
  if (session == nullptr) {
    ADD_FAILURE() << "no child for " << directory;
    return {};
  }
  if (!session->WaitFor("...")) {
    ADD_FAILURE() << "no pause: " << session->output();
    return {};
  }
  session->Send("\r");
  EXPECT_EQ(1, session->Wait()) << directory;
  return session->output();
}

// What the walk writes before it reaches `stop`: the files met earlier in
// stream order, each directory on the way to `stop` entered in its place.
std::string LinesBefore(const std::string& directory, const std::string& stop) {
  std::string lines;
  for (const std::string& name : StreamOrder(directory)) {
    std::string path = directory + "/" + name;
    std::string shown = path;
    std::replace(shown.begin(), shown.end(), '/', '\\');
    if (path == stop) return lines;
    if (stop.compare(0, path.size() + 1, path + "/") == 0) return lines + LinesBefore(path, stop);
    lines += shown + "\n";
  }
  return lines;
}

// The path is shown as given, its control characters in caret notation.
TEST_F(Listing, TopThatIsNotADirectoryEndsWithTheOpeningMessage) {
  Dir("top");
  File("top/a.txt");
  struct Case {
    const char* top;
    const char* shown;
  } cases[] = {
      {"top\\a.txt", "top\\a.txt"},
      {"missing", "missing"},
      {"gone\x1b[2J\x1b[H\r\x9b", "gone^[[2J^[[H^MM-^["},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string("\n!!! Une erreur est survenue durant l'ouverture du dossier ") +
                  c.shown + "...",
              FailedListing(dir_.path(), c.top));
  }
}

TEST_F(Listing, SubdirectoryThatCannotBeOpenedEndsAfterTheLinesWritten) {
  Dir("top");
  Dir("top/sub");
  Dir("top/sub/locked");
  File("top/sub/locked/never");
  FilesBefore("top/sub", "locked");
  ASSERT_EQ(0, chmod("top/sub/locked", 0));
  std::string expected = LinesBefore("top", "top/sub/locked") +
                         "\n!!! Une erreur est survenue durant l'ouverture du dossier "
                         "top\\sub\\locked...";
  EXPECT_EQ(expected, FailedListing(dir_.path(), "top"));
}

// A status that cannot be read for another reason than a broken link stops
// the program: here the directory can be read but not searched.
TEST_F(Listing, StatusFailureEndsWithTheSystemReason) {
  Dir("top");
  Dir("top/sub");
  File("top/sub/f");
  FilesBefore("top", "sub");
  ASSERT_EQ(0, chmod("top/sub", 0444));
  std::string expected = LinesBefore("top", "top/sub") +
                         "Erreur interne lors de l'appel de la fonction stat: " +
                         strerror(EACCES) + "\n...";
  EXPECT_EQ(expected, FailedListing(dir_.path(), "top"));
}

// Running out of memory, for the copy of the top path or for the path of a
// subdirectory: the lines already written stay, the memory message follows
// ("malloc" and the reason on standard error), then the pause and status 1.
TEST_F(Listing, AllocationFailureEndsWithTheMemoryMessage) {
  Dir("top");
  Dir("top/sub");
  File("top/sub/b.txt");
  FilesBefore("top", "sub");
  const std::string memory =
      "\nErreur d'allocation de m\xe9moire, la m\xe9moire vive est insuffisante.\n...";
  struct Case {
    const char* where;
    int skip;
    std::string out;
  } cases[] = {
      {"copy of the top path", 0, memory},
      {"path of the subdirectory", 1, LinesBefore("top", "top/sub") + memory},
  };
  for (const Case& c : cases) {
    auto result = RunChild(
        [&] {
          setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
          FailAllocationAfter(c.skip);
          listing_doss("top", stdout, 1, "");
          return 0;
        },
        "12");
    EXPECT_EQ(1, result.status) << c.where;
    EXPECT_EQ(c.out, result.out) << c.where;
    EXPECT_EQ("malloc: Cannot allocate memory\n", result.err) << c.where;
  }
}

// --- The listing that reports -------------------------------------------------

struct Reported {
  int result = 0;
  std::string error;  // errno's name after a failure
  std::string lines;
  std::string written;  // on standard output and error: must stay empty
};

// listing_doss_statut in a child with standard input closed, unprivileged
// when `unprivileged` (the working directory `cwd` made searchable for that
// user), its lines gathered through `out` and every call made with the
// given allocation failure armed (`fail_after`, -1 for none).
Reported ListReporting(const char* directory, int recursive, const char* extensions,
                       bool unprivileged = false, int fail_after = -1) {
  if (unprivileged) {
    EXPECT_EQ(0, chmod(".", 0711));
  }
  auto result = RunWithoutInput([&] {
    if (unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      return std::string("cannot drop root rights");
    }
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    fputc('-', out);  // the stream's own buffer, made before any failure is armed
    fflush(out);
    FailAllocationAfter(fail_after);
    errno = 0;
    int returned = listing_doss_statut(directory, out, recursive, extensions);
    int error = errno;
    FailAllocationAfter(-1);
    fclose(out);
    const char* name = returned == 0 ? "" : strerrorname_np(error);
    return std::to_string(returned) + " " + (name != nullptr ? name : "?") + "\n" +
           std::string(text + 1, size - 1);
  });
  EXPECT_EQ(0, result.status) << "standard input was read";
  Reported r;
  size_t space = result.report.find(' ');
  size_t end = result.report.find('\n');
  if (space == std::string::npos || end == std::string::npos) {
    ADD_FAILURE() << result.report;
    return r;
  }
  r.result = std::stoi(result.report.substr(0, space));
  r.error = result.report.substr(space + 1, end - space - 1);
  r.lines = result.report.substr(end + 1);
  r.written = result.out + result.err;
  return r;
}

// Where nothing fails, the lines are listing_doss's, byte for byte.
TEST_F(Listing, ReportingListingWritesTheSameLines) {
  ExampleTree();
  Link("sub", "top/link");
  for (const char* extensions : {"*.txt", "txt:", ""}) {
    for (int recursive : {0, 1}) {
      Reported r = ListReporting("top", recursive, extensions);
      EXPECT_EQ(0, r.result) << r.error;
      EXPECT_EQ(List("top", recursive, extensions), r.lines) << extensions << " " << recursive;
      EXPECT_EQ("", r.written);
    }
  }
}

// A subdirectory that cannot be opened, or whose entries cannot be
// examined, is skipped; everything else is listed, and the first failure
// is reported.
TEST_F(Listing, ReportingListingSkipsWhatItCannotReadAndGoesOn) {
  Dir("top");
  File("top/a.txt");
  Dir("top/sub");
  File("top/sub/b.txt");
  Dir("top/sub/locked");
  File("top/sub/locked/never.txt");
  Dir("top/blind");  // readable, not searchable: its names, but no status
  File("top/blind/unseen.txt");
  File("top/z.txt");
  ASSERT_EQ(0, chmod("top/sub/locked", 0));
  ASSERT_EQ(0, chmod("top/blind", 0444));
  Reported r = ListReporting("top", 1, "", true);
  EXPECT_EQ(-1, r.result);
  EXPECT_EQ("EACCES", r.error);
  EXPECT_EQ(Sorted({"top\\a.txt", "top\\sub\\b.txt", "top\\z.txt"}), Sorted(Lines(r.lines)));
  EXPECT_EQ("", r.written);
}

TEST_F(Listing, ReportingListingRefusesBeforeListingAnything) {
  ExampleTree();
  File("file");
  struct Case {
    const char* why;
    const char* directory;
    std::string extensions;
    const char* error;
  } cases[] = {
      {"a missing top", "missing", "", "ENOENT"},
      {"a missing top, with backslashes", "top\\missing", "", "ENOENT"},
      {"a top that is a file", "file", "", "ENOTDIR"},
      {"an extension list of 255 characters", "top", std::string(255, 't'), "EINVAL"},
      {"a null top", nullptr, "", "EINVAL"},
  };
  for (const Case& c : cases) {
    Reported r = ListReporting(c.directory, 1, c.extensions.c_str());
    EXPECT_EQ(-1, r.result) << c.why;
    EXPECT_EQ(c.error, r.error) << c.why;
    EXPECT_EQ("", r.lines) << c.why;
    EXPECT_EQ("", r.written) << c.why;
  }
}

// No memory for the copy of the top path, or for a subdirectory's path:
// ENOMEM, the rest listed, and the process goes on.
TEST_F(Listing, ReportingListingReportsRunningOutOfMemory) {
  Dir("top");
  File("top/a.txt");
  Dir("top/sub");
  File("top/sub/b.txt");
  Reported r = ListReporting("top", 1, "", false, 0);
  EXPECT_EQ(-1, r.result);
  EXPECT_EQ("ENOMEM", r.error);
  EXPECT_EQ("", r.lines);
  r = ListReporting("top", 1, "", false, 1);
  EXPECT_EQ(-1, r.result);
  EXPECT_EQ("ENOMEM", r.error);
  EXPECT_EQ("top\\a.txt\n", r.lines);
  EXPECT_EQ("", r.written);
}

// Lines that cannot be written are a failure, not a success.
TEST_F(Listing, ReportingListingReportsAWriteError) {
  Dir("top");
  File("top/a.txt");
  auto result = RunWithoutInput([] {
    FILE* out = fopen("/dev/full", "w");
    if (out == nullptr) return std::string("no /dev/full");
    setvbuf(out, nullptr, _IONBF, 0);
    errno = 0;
    int returned = listing_doss_statut("top", out, 1, "");
    std::string report = std::to_string(returned) + " " + strerrorname_np(errno);
    fclose(out);
    return report;
  });
  EXPECT_EQ("-1 EIO", result.report);
  EXPECT_EQ("", result.out + result.err);
}

}  // namespace
