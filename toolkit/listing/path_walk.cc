// The walk that hands each kept file's path to the caller (listing_parcours).
// Each directory is read whole, sorted and closed before its files are given
// and its subdirectories walked: one directory open at a time, none while the
// caller runs. A path longer than PATH_MAX is opened a piece at a time, and
// the walk is a loop over a stack of levels, so depth costs heap, not stack.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/console/toolkit_internal.h"
#include "toolkit/listing/listing.h"
#include "toolkit/listing/listing_internal.h"

namespace {

constexpr int kKnownOptions = LISTING_RECURSIF | LISTING_CASSE;

struct Entry {
  std::string name;
  bool directory;
};

// A directory read and closed: what is left to give or to walk in it.
struct Level {
  dev_t device = 0;
  ino_t inode = 0;
  std::vector<Entry> entries;
  size_t next = 0;
  size_t path_length = 0;  // its path and the "/" after it, in the walk's path
};

struct Walk {
  const char (*table)[tavorin::kLineBufferSize] = nullptr;
  int count = 0;
  bool recursive = false;
  bool ignore_case = false;
  int first_error = 0;
};

void note(Walk* walk, int error) {
  if (walk->first_error == 0) walk->first_error = error;
}

// A descriptor closed when it goes, errno kept.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(-1); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd) {
    if (fd_ >= 0) {
      int saved = errno;
      close(fd_);
      errno = saved;
    }
    fd_ = fd;
  }

 private:
  int fd_;
};

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

/* A path shorter than PATH_MAX is opened at once. A longer one is cut at the
   last "/" that leaves each piece under PATH_MAX; the pieces before the last
   are only passed through (O_PATH needs no right to read them), each from
   the descriptor of the one before. A name is never longer than NAME_MAX, so
   a cut always exists unless the path holds a piece too long to be a name:
   ENAMETOOLONG then, as the system would say. */
int open_directory(const std::string& path) {
  if (path.size() < PATH_MAX) return open(path.c_str(), kDirectoryFlags);
  Descriptor at(AT_FDCWD);
  size_t start = 0;
  while (path.size() - start >= PATH_MAX) {
    size_t cut = path.rfind('/', start + PATH_MAX - 1);
    if (cut == std::string::npos || cut < start || (cut == start && start != 0)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    // An absolute path keeps its first "/" as a piece of its own.
    std::string piece = path.substr(start, cut == 0 ? 1 : cut - start);
    int fd = openat(at.get(), piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    at.reset(fd);
    start = cut + 1;
  }
  std::string last = path.substr(start);
  return openat(at.get(), last.empty() ? "." : last.c_str(), kDirectoryFlags);
}

// Whether `name` in `dir` is a directory, links followed. A link whose target
// is missing or that leads round in a loop counts as a file; any other entry
// whose status cannot be read is noted and skipped (false in `readable`).
bool is_directory(Walk* walk, int dir, const char* name, bool* readable) {
  struct stat st;
  *readable = true;
  if (fstatat(dir, name, &st, 0) == 0) return S_ISDIR(st.st_mode);
  int error = errno;
  struct stat link;
  if ((error == ENOENT || error == ELOOP) &&
      fstatat(dir, name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
    return false;
  }
  note(walk, error);
  *readable = false;
  return false;
}

/* Reads the directory open on `fd` whole into `level` and closes it: the
   subdirectories (when the walk enters them) and the kept files, sorted by
   name. A read that fails half-way is noted; what was read is kept. */
void read_level(Walk* walk, int fd, Level* level) {
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    note(walk, errno);
    close(fd);
    return;
  }
  try {
    for (;;) {
      errno = 0;
      const struct dirent* entry = readdir(dir);
      if (entry == nullptr) {
        if (errno != 0) note(walk, errno);
        break;
      }
      const char* name = entry->d_name;
      if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
      bool readable;
      bool directory = is_directory(walk, dirfd(dir), name, &readable);
      if (!readable) continue;
      if (directory ? walk->recursive
                    : tavorin::extension_kept(name, walk->table, walk->count, walk->ignore_case)) {
        level->entries.push_back(Entry{name, directory});
      }
    }
  } catch (...) {
    closedir(dir);
    throw;
  }
  closedir(dir);
  std::sort(level->entries.begin(), level->entries.end(),
            [](const Entry& a, const Entry& b) { return strcmp(a.name.c_str(), b.name.c_str()) < 0; });
}

bool on_the_way_down(const std::vector<Level>& levels, const struct stat& st) {
  for (const Level& level : levels) {
    if (level.device == st.st_dev && level.inode == st.st_ino) return true;
  }
  return false;
}

/* Opens the directory at `path` and pushes it as a new level, unless it is
   one of the levels already being walked. Returns false, with errno, when
   it cannot be opened. */
bool enter(Walk* walk, std::vector<Level>* levels, std::string* path) {
  Descriptor fd(open_directory(*path));
  if (fd.get() < 0) return false;
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return false;
  if (on_the_way_down(*levels, st)) return true;
  if (path->empty() || path->back() != '/') path->push_back('/');
  Level level;
  level.device = st.st_dev;
  level.inode = st.st_ino;
  level.path_length = path->size();
  levels->push_back(std::move(level));
  read_level(walk, fd.release(), &levels->back());
  return true;
}

int walk_tree(Walk* walk, const char* top, int (*callback)(const char*, void*), void* data) {
  std::string path(top);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::vector<Level> levels;
  if (!enter(walk, &levels, &path)) {
    note(walk, errno);
    return 0;
  }
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.entries.size()) {
      levels.pop_back();
      continue;
    }
    // `level` and `entry` are not used once enter() has pushed a level.
    const Entry& entry = level.entries[level.next++];
    path.resize(level.path_length);
    path += entry.name;
    if (!entry.directory) {
      int answer = callback(path.c_str(), data);
      if (answer != 0) return answer;
    } else if (!enter(walk, &levels, &path)) {
      note(walk, errno);
    }
  }
  return 0;
}

}  // namespace

/* The extension table is built as listing_doss builds it; the walk itself
   allocates, and running out of memory there ends the walk with ENOMEM
   rather than an exception or the program's end. */
int listing_parcours(const char* dossier, const char* extensions, int options,
                     int (*rappel)(const char* chemin, void* donnee), void* donnee) {
  char table[tavorin::kExtensionTableRows][tavorin::kLineBufferSize];
  int count = dossier == nullptr || rappel == nullptr || (options & ~kKnownOptions) != 0
                  ? -1
                  : tavorin::extension_table(extensions != nullptr ? extensions : "", table);
  if (count < 0) {
    errno = EINVAL;
    return -1;
  }
  Walk walk;
  walk.table = table;
  walk.count = count;
  walk.recursive = (options & LISTING_RECURSIF) != 0;
  walk.ignore_case = (options & LISTING_CASSE) != 0;
  int answer;
  try {
    answer = walk_tree(&walk, dossier, rappel, donnee);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return -1;
  }
  if (answer != 0) return answer;
  if (walk.first_error == 0) return 0;
  errno = walk.first_error;
  return -1;
}
