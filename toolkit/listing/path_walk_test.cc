#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/in_temp_dir.h"
#include "testing/value_text.h"
#include "toolkit/listing/listing.h"

namespace {

using namespace tavorin::testing;

struct Walked {
  int result = 0;
  int error = 0;  // errno after a result of -1
  std::vector<std::string> paths;
};

int Gather(const char* path, void* data) {
  static_cast<std::vector<std::string>*>(data)->push_back(path);
  return 0;
}

Walked Walk(const char* top, const char* extensions, int options) {
  Walked w;
  errno = 0;
  w.result = listing_parcours(top, extensions, options, Gather, &w.paths);
  w.error = w.result == -1 ? errno : 0;
  return w;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The model: which files of a tree a walk gives, and in what order. Files
// are relative paths; the order compares them name by name, each name by
// its bytes, so a directory's files come where its name stands ("a/z" before
// "a-b", although "/" is greater than "-").
std::vector<std::string> Expected(std::vector<std::string> files, const std::string& prefix,
                                  const char* extensions, int options) {
  std::vector<std::string> wanted;
  if (extensions != nullptr && *extensions != '\0') {
    for (std::string entry : Split(extensions, ':')) {
      if (entry.compare(0, 1, "*") == 0) entry.erase(0, 1);
      if (entry.compare(0, 1, ".") == 0) entry.erase(0, 1);
      wanted.push_back(entry);
    }
  }
  bool ignore_case = (options & LISTING_CASSE) != 0;
  std::vector<std::vector<std::string>> kept;
  for (const std::string& file : files) {
    std::vector<std::string> names = Split(file, '/');
    if (names.size() > 1 && (options & LISTING_RECURSIF) == 0) continue;
    size_t dot = names.back().rfind('.');
    bool match = wanted.empty();
    for (const std::string& entry : wanted) {
      if (dot == std::string::npos) break;
      std::string extension = names.back().substr(dot + 1);
      match = match || (ignore_case ? Lower(extension) == Lower(entry) : extension == entry);
    }
    if (match) kept.push_back(names);
  }
  std::sort(kept.begin(), kept.end());  // std::string compares as unsigned bytes
  std::vector<std::string> paths;
  for (const std::vector<std::string>& names : kept) {
    std::string path = prefix;
    for (size_t i = 0; i < names.size(); ++i) path += (i == 0 ? "" : "/") + names[i];
    paths.push_back(path);
  }
  return paths;
}

class PathWalk : public InTempDir {
 protected:
  static void Dir(const std::string& path, mode_t mode = 0755) {
    ASSERT_EQ(0, mkdir(path.c_str(), mode)) << path;
    ASSERT_EQ(0, chmod(path.c_str(), mode)) << path;  // whatever the umask
  }
  void File(const std::string& path) const { dir_.Write(path, ""); }
  static void Link(const std::string& target, const std::string& path) {
    ASSERT_EQ(0, symlink(target.c_str(), path.c_str())) << path;
  }
  // `files` under `top`, their directories made on the way.
  void Tree(const std::string& top, const std::vector<std::string>& files) const {
    mkdir(top.c_str(), 0755);
    for (const std::string& file : files) {
      std::vector<std::string> names = Split(file, '/');
      std::string path = top;
      for (size_t i = 0; i + 1 < names.size(); ++i) mkdir((path += "/" + names[i]).c_str(), 0755);
      File(top + "/" + file);
    }
  }
};

// Names chosen so that byte order, a plain sort of whole paths and the
// disk's order all differ: capitals before "_" before small letters, "-"
// and "." before "/" and "0", a backslash and a Latin-1 byte inside names.
const std::vector<std::string> kFiles = {
    "a.txt",   "B.txt",      "a-b.txt",    "a\\b.txt",    "a/z.csv", "a/MARS.CSV",
    "a/deep/x.txt", "a.b/c.txt", "Z/y.Txt", "\xe9t\xe9.csv", "_x.Csv", "noext",
    "notes.",  ".hidden.csv", "a0/x.csv",  "a/deep/\xc9T\xc9.CSV"};

TEST_F(PathWalk, GivesTheKeptFilesSortedByNameWithSubdirectoriesInPlace) {
  Tree("top", kFiles);
  Dir("top/empty");
  Dir("top/empty.csv");  // a directory is never given, whatever its name
  struct Case {
    const char* extensions;
    int options;
  } cases[] = {
      {"", LISTING_RECURSIF},
      {nullptr, LISTING_RECURSIF},
      {"", 0},
      {"*.csv", LISTING_RECURSIF},
      {"*.csv", LISTING_RECURSIF | LISTING_CASSE},
      {"txt:", LISTING_RECURSIF | LISTING_CASSE},
      {"TXT", LISTING_CASSE},
      {".Csv:*.txt", LISTING_RECURSIF},
      {"\xe9", LISTING_RECURSIF | LISTING_CASSE},  // only A to Z are folded
  };
  for (const Case& c : cases) {
    Walked w = Walk("top", c.extensions, c.options);
    std::string label = std::string(c.extensions ? c.extensions : "(null)") + " options " +
                        std::to_string(c.options);
    EXPECT_EQ(0, w.result) << label;
    EXPECT_EQ(Expected(kFiles, "top/", c.extensions, c.options), w.paths) << label;
  }
}

// The directory as given, backslashes read as slashes, and one "/" before
// the names unless it already ends with one.
TEST_F(PathWalk, PathsStartWithTheDirectoryAsGiven) {
  Tree("top", {"a.txt", "sub/b.txt"});
  std::string absolute = dir_.path() + "/top";
  struct Case {
    std::string top;
    std::vector<std::string> paths;
  } cases[] = {
      {"top", {"top/a.txt", "top/sub/b.txt"}},
      {"top/", {"top/a.txt", "top/sub/b.txt"}},
      {"top\\", {"top/a.txt", "top/sub/b.txt"}},
      {".\\top\\sub", {"./top/sub/b.txt"}},
      {"top\\sub\\", {"top/sub/b.txt"}},
      {absolute, {absolute + "/a.txt", absolute + "/sub/b.txt"}},
      {absolute + "/", {absolute + "/a.txt", absolute + "/sub/b.txt"}},
  };
  for (const Case& c : cases) {
    Walked w = Walk(c.top.c_str(), "", LISTING_RECURSIF);
    EXPECT_EQ(0, w.result) << c.top;
    EXPECT_EQ(c.paths, w.paths) << c.top;
  }
}

// Links are followed, but never into a directory already on the way down;
// a link to something missing, or in a loop, is given like a file.
TEST_F(PathWalk, FollowsLinksButNeverBackUpTheTree) {
  Tree("top", {"sub/b.txt"});
  Link("..", "top/sub/up");
  Link(".", "top/self");
  Link(dir_.path() + "/top", "top/sub/again");
  Link("sub", "top/link");  // beside the walk, not above it: entered
  Link("missing", "top/gone.txt");
  Link("loop.txt", "top/loop.txt");
  Walked w = Walk("top", "", LISTING_RECURSIF);
  EXPECT_EQ(0, w.result) << tavorin::testing::ErrnoName(w.error);
  EXPECT_EQ((std::vector<std::string>{"top/gone.txt", "top/link/b.txt", "top/loop.txt",
                                      "top/sub/b.txt"}),
            w.paths);
}

// The caller's answer stops the walk at once and is what the call returns.
TEST_F(PathWalk, StopsWhereTheCallbackSaysAndReturnsItsAnswer) {
  Tree("top", kFiles);
  const std::vector<std::string> all = Expected(kFiles, "top/", "", LISTING_RECURSIF);
  struct Case {
    size_t stop_at;  // the call that answers
    int answer;
  } cases[] = {{1, 7}, {4, -1}, {5, 1}, {all.size(), 42}};
  for (const Case& c : cases) {
    struct State {
      Case c;
      std::vector<std::string> paths;
    } state{c, {}};
    int result = listing_parcours(
        "top", "", LISTING_RECURSIF,
        [](const char* path, void* data) {
          State* s = static_cast<State*>(data);
          s->paths.push_back(path);
          return s->paths.size() == s->c.stop_at ? s->c.answer : 0;
        },
        &state);
    EXPECT_EQ(c.answer, result) << c.stop_at;
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(c.stop_at)),
              state.paths);
  }
}

TEST_F(PathWalk, RefusesBeforeGivingAnything) {
  Tree("top", {"a.txt"});
  std::string long_list(255, 't');
  struct Case {
    const char* why;
    const char* top;
    const char* extensions;
    int options;
    bool callback;
    int error;
  } cases[] = {
      {"a missing top", "missing", "", LISTING_RECURSIF, true, ENOENT},
      {"a missing top, with backslashes", "top\\missing", "", 0, true, ENOENT},
      {"an empty top", "", "", 0, true, ENOENT},
      {"a top that is a file", "top/a.txt", "", 0, true, ENOTDIR},
      {"a list over 254 characters", "top", long_list.c_str(), 0, true, EINVAL},
      {"an unknown option", "top", "", 4, true, EINVAL},
      {"a null top", nullptr, "", 0, true, EINVAL},
      {"no callback", "top", "", 0, false, EINVAL},
  };
  for (const Case& c : cases) {
    std::vector<std::string> paths;
    errno = 0;
    int result = listing_parcours(c.top, c.extensions, c.options, c.callback ? Gather : nullptr,
                                  &paths);
    int error = errno;
    EXPECT_EQ(-1, result) << c.why;
    EXPECT_EQ(tavorin::testing::ErrnoName(c.error), tavorin::testing::ErrnoName(error)) << c.why;
    EXPECT_TRUE(paths.empty()) << c.why;
  }
}

// Drops root rights in a forked child, so that permissions apply.
bool Unprivileged() {
  return geteuid() != 0 ||
         (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
}

// What cannot be read is skipped, the rest given, and the first failure
// reported; nothing is written and standard input is never read.
TEST_F(PathWalk, SkipsWhatCannotBeReadAndReportsIt) {
  Tree("top", {"a.txt", "locked/never.txt", "blind/unseen.txt", "m/z.txt"});
  ASSERT_EQ(0, chmod("top/locked", 0));
  ASSERT_EQ(0, chmod("top/blind", 0444));  // its names, but no status
  ASSERT_EQ(0, chmod(".", 0711));
  struct Case {
    const char* top;
    std::string report;
  } cases[] = {
      {"top", "-1 EACCES top/a.txt top/m/z.txt"},
      {"top/locked", "-1 EACCES"},
  };
  for (const Case& c : cases) {
    ReportResult result = RunWithoutInput([&] {
      if (!Unprivileged()) return std::string("cannot drop root rights");
      Walked w = Walk(c.top, "", LISTING_RECURSIF);
      std::string report = std::to_string(w.result) + " " + (w.error ? strerrorname_np(w.error) : "0");
      for (const std::string& path : w.paths) report += " " + path;
      return report;
    });
    if (result.report == "cannot drop root rights") GTEST_SKIP() << result.report;
    EXPECT_EQ(c.report, result.report) << c.top;
    EXPECT_EQ("", result.out + result.err) << c.top;
    EXPECT_EQ(0, result.status) << "standard input was read";
  }
}

// Descriptors open in this process, counted through /proc.
int OpenDescriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int count = 0;
  while (const struct dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
  closedir(dir);
  return count - 1;  // the one reading /proc/self/fd
}

// A chain of `depth` directories "dd" below `top`, each with a file f.txt,
// made and removed through descriptors, one at a time: the paths are longer
// than the system takes whole.
class DeepTree {
 public:
  DeepTree(const std::string& top, int depth) : top_(top), depth_(depth) {
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; fd >= 0 && i <= depth; ++i) {
      close(openat(fd, "f.txt", O_WRONLY | O_CREAT, 0644));
      if (i == depth) break;
      mkdirat(fd, "dd", 0755);
      int below = openat(fd, "dd", O_RDONLY | O_DIRECTORY);
      close(fd);
      fd = below;
    }
    if (fd >= 0) close(fd);
  }
  ~DeepTree() {
    int fd = open(top_.c_str(), O_RDONLY | O_DIRECTORY);
    int level = 0;
    for (int below; fd >= 0 && (below = openat(fd, "dd", O_RDONLY | O_DIRECTORY)) >= 0; ++level) {
      close(fd);
      fd = below;
    }
    for (; fd >= 0 && level > 0; --level) {
      unlinkat(fd, "f.txt", 0);
      int up = openat(fd, "..", O_RDONLY | O_DIRECTORY);
      close(fd);
      fd = up;
      if (fd >= 0) unlinkat(fd, "dd", AT_REMOVEDIR);
    }
    if (fd >= 0) close(fd);
  }

  // The paths a walk gives: the deepest file first, as "dd" comes before
  // "f.txt" in every directory.
  std::vector<std::string> Paths(const std::string& top) const {
    std::vector<std::string> paths;
    for (int i = depth_; i >= 0; --i) {
      std::string path = top;
      for (int j = 0; j < i; ++j) path += "/dd";
      paths.push_back(path + "/f.txt");
    }
    return paths;
  }

 private:
  std::string top_;
  int depth_;
};

// 2,000 levels under a limit of 64 descriptors, with paths of 6,000 bytes
// given relative and absolute: the whole tree, in order, and no descriptor
// left open while the callback runs.
TEST_F(PathWalk, WalksADeepTreeWithOneDirectoryOpenAtATime) {
  Dir("top");
  DeepTree tree("top", 2000);
  for (const std::string& top : {std::string("top"), dir_.path() + "/top"}) {
    std::vector<std::string> expected = tree.Paths(top);
    ASSERT_GT(expected.front().size(), static_cast<size_t>(PATH_MAX));
    ReportResult result = RunWithoutInput([&] {
      struct rlimit limit = {64, 64};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("setrlimit");
      struct State {
        int before;
        int most;
        std::vector<std::string> paths;
      } state{OpenDescriptors(), 0, {}};
      int returned = listing_parcours(
          top.c_str(), "txt", LISTING_RECURSIF,
          [](const char* path, void* data) {
            State* s = static_cast<State*>(data);
            s->most = std::max(s->most, OpenDescriptors());
            s->paths.push_back(path);
            return 0;
          },
          &state);
      if (state.paths != expected) {
        size_t i = 0;
        while (i < state.paths.size() && i < expected.size() && state.paths[i] == expected[i]) ++i;
        return "result " + std::to_string(returned) + ", " + std::to_string(state.paths.size()) +
               " paths, the first different at " + std::to_string(i);
      }
      return "result " + std::to_string(returned) + ", " +
             std::to_string(state.most - state.before) + " more descriptors in the callback";
    });
    EXPECT_EQ("result 0, 0 more descriptors in the callback", result.report) << top;
    EXPECT_EQ("", result.out + result.err) << top;
  }
}

// A C++ callback's exception reaches its caller; the walk leaves nothing
// open behind it.
TEST_F(PathWalk, CallbackExceptionPassesThroughWithNothingLeftOpen) {
  Tree("top", kFiles);
  int before = OpenDescriptors();
  int calls = 0;
  try {
    listing_parcours(
        "top", "", LISTING_RECURSIF,
        [](const char*, void* data) -> int {
          if (++*static_cast<int*>(data) == 3) throw std::runtime_error("stop");
          return 0;
        },
        &calls);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("stop", e.what());
  }
  EXPECT_EQ(3, calls);
  EXPECT_EQ(before, OpenDescriptors());
}

}  // namespace
