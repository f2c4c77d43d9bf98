// The recursive walk: one line per kept file, subdirectories listed where
// they stand. Only the top path is opened by name; below it every entry is
// reached through its parent's descriptor (fstatat, openat), so names are
// used exactly as the file system gave them and depth is not limited by
// path length. Failures end the program (listing_doss) or are skipped
// (listing_doss_statut). Lines to a terminal show control characters in
// caret notation; to a file or pipe they keep every byte.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/console/caret_internal.h"
#include "toolkit/console/console.h"
#include "toolkit/console/toolkit_internal.h"
#include "toolkit/listing/listing.h"
#include "toolkit/listing/listing_internal.h"

namespace {

// What every level of the walk shares: where the lines go, the filter, and
// how a failure is met. `first_error` is the errno of the first failure
// noted when `report` is set. `terminal` is asked once: the stream does not
// change during the walk.
struct Walk {
  FILE* out;
  bool terminal;
  int recursive;
  const char (*table)[tavorin::kLineBufferSize];
  int count;
  bool report;
  int first_error;
};

void note(Walk* walk, int error) {
  if (walk->first_error == 0) walk->first_error = error;
}

// A directory being walked, and the ones above it: a link that leads back to
// one of them is not entered again, or the walk would never end.
struct Level {
  dev_t device;
  ino_t inode;
  bool known;
  const Level* up;
};

/* The lines already written stay written; the message follows them. */
[[noreturn]] void cannot_open(const char* directory) {
  fputs("\n!!! Une erreur est survenue durant l'ouverture du dossier ", stdout);
  tavorin::put_caret(directory, stdout, terminal_utf8() != 0);
  tavorin::end_fatally();
}

/* Standard output is flushed first so that the lines written there come
   before the report on standard error. */
[[noreturn]] void status_failed(int error) {
  fflush(stdout);
  errno = error;
  perror("Erreur interne lors de l'appel de la fonction stat");
  tavorin::end_fatally();
}

// What an entry is, links followed.
enum Kind { kOther, kDirectory, kUnknown };

// Whether `name` in `dir` is a directory, links followed, with its status in
// `st`. A link whose target is missing, or that leads round in a loop, has
// no such status: it counts as an entry that is not a directory, like any
// file (and `st` is left unset). Every other failure ends the program, or is
// noted, and the entry is then kUnknown.
Kind query(Walk* walk, DIR* dir, const char* name, struct stat* st) {
  if (fstatat(dirfd(dir), name, st, 0) == 0) return S_ISDIR(st->st_mode) ? kDirectory : kOther;
  int error = errno;
  struct stat link;
  if ((error == ENOENT || error == ELOOP) &&
      fstatat(dirfd(dir), name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
    return kOther;
  }
  if (!walk->report) status_failed(error);
  note(walk, error);
  return kUnknown;
}

/* A directory that cannot be opened, or fails half-way through. */
void directory_failed(Walk* walk, const char* directory, int error) {
  if (!walk->report) cannot_open(directory);
  note(walk, error);
}

// Types the directory stream reports with certainty; a link's type is that
// of the link, not of what it leads to.
bool known_type(unsigned char type) {
  return type == DT_REG || type == DT_DIR || type == DT_FIFO || type == DT_CHR ||
         type == DT_BLK || type == DT_SOCK;
}

// "directory\name" and a line end: the listing line, with its control
// characters shown when `out` is a terminal.
void write_line(FILE* out, bool terminal, const char* directory, const char* name) {
  if (terminal) {
    bool utf8 = terminal_utf8() != 0;
    tavorin::put_caret(directory, out, utf8);
    putc('\\', out);
    tavorin::put_caret(name, out, utf8);
    putc('\n', out);
    return;
  }
  fputs_unlocked(directory, out);
  putc_unlocked('\\', out);
  fputs_unlocked(name, out);
  putc_unlocked('\n', out);
}

bool on_the_way_down(const struct stat& st, const Level* level) {
  for (; level != nullptr; level = level->up) {
    if (level->known && level->device == st.st_dev && level->inode == st.st_ino) return true;
  }
  return false;
}

// `size` bytes on the heap for a path, checked through ER; when the walk
// reports, a null pointer with ENOMEM noted.
char* path_block(Walk* walk, size_t size) {
  char* path = static_cast<char*>(malloc(size));
  if (walk->report && path == nullptr) {
    note(walk, ENOMEM);
    return nullptr;
  }
  return tavorin::check_allocation(path);
}

// "directory\name" in a path block.
char* entry_path(Walk* walk, const char* directory, const char* name) {
  size_t size = strlen(directory) + strlen(name) + 2;
  char* path = path_block(walk, size);
  if (path != nullptr) snprintf(path, size, "%s\\%s", directory, name);
  return path;
}

DIR* open_below(DIR* parent, const char* name) {
  int fd = openat(dirfd(parent), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) close(fd);
  return dir;
}

void descend(Walk* walk, DIR* dir, const char* directory, const char* name, const Level* here);

void walk_directory(Walk* walk, DIR* dir, const char* directory, const Level* up) {
  struct stat self;
  Level here = {0, 0, false, up};
  if (fstat(dirfd(dir), &self) == 0) here = {self.st_dev, self.st_ino, true, up};

  bool queried_one = false;
  for (;;) {
    errno = 0;
    const struct dirent* entry = readdir(dir);
    if (entry == nullptr) {
      // A directory that fails half-way through would otherwise look
      // shorter than it is.
      if (errno != 0) directory_failed(walk, directory, errno);
      return;
    }
    const char* name = entry->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;

    // Entries are queried until one query succeeds: that is where a
    // directory whose entries cannot be reached shows it. After it, the
    // type the directory stream reports is trusted, except for links and
    // unknown types, which are queried (links are followed).
    // `queried` is filled only when the type is not trusted, and read only
    // then: a directory the stream reports is no link, so it cannot lead
    // back up the tree. An entry that cannot be examined is skipped.
    struct stat queried;
    bool trusted = queried_one && known_type(entry->d_type);
    Kind kind = trusted ? (entry->d_type == DT_DIR ? kDirectory : kOther)
                        : query(walk, dir, name, &queried);
    if (kind == kUnknown) continue;
    queried_one = true;
    bool directory_entry = kind == kDirectory;
    if (directory_entry && walk->recursive != 0 &&
        (trusted || !on_the_way_down(queried, &here))) {
      descend(walk, dir, directory, name, &here);
    }
    if (!directory_entry && tavorin::extension_kept(name, walk->table, walk->count)) {
      write_line(walk->out, walk->terminal, directory, name);
    }
  }
}

/* Walks the subdirectory `name` of `dir` where it stands. */
void descend(Walk* walk, DIR* dir, const char* directory, const char* name, const Level* here) {
  char* path = entry_path(walk, directory, name);
  if (path == nullptr) return;
  DIR* below = open_below(dir, name);
  if (below == nullptr) {
    directory_failed(walk, path, errno);
  } else {
    walk_directory(walk, below, path, here);
    closedir(below);
  }
  free(path);
}

/* Only the top path is converted and opened by name. */
void walk_top(Walk* walk, const char* directory) {
  size_t size = strlen(directory) + 1;
  char* path = path_block(walk, size);
  if (path == nullptr) return;
  memcpy(path, directory, size);
  changeslash(path);
  DIR* dir = opendir(path);
  int error = errno;
  free(path);
  if (dir == nullptr) {
    directory_failed(walk, directory, error);
    return;
  }
  walk_directory(walk, dir, directory, nullptr);
  closedir(dir);
}

bool is_terminal(FILE* out) {
  return out != nullptr && fileno(out) >= 0 && isatty(fileno(out)) != 0;
}

}  // namespace

void print_doss(const char* directory, FILE* out, int recursive,
                const char (*table)[tavorin::kLineBufferSize], int count) {
  Walk walk = {out, is_terminal(out), recursive, table, count, false, 0};
  walk_top(&walk, directory);
}

namespace tavorin {

int walk_reporting(const char* directory, FILE* out, int recursive,
                   const char (*table)[kLineBufferSize], int count) {
  Walk walk = {out, is_terminal(out), recursive, table, count, true, 0};
  walk_top(&walk, directory);
  return walk.first_error;
}

}  // namespace tavorin
