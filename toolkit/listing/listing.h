// Recursive listing of a directory tree to a stream, filtered by extension.
//
// Paths are written with backslash separators: every line is the directory
// path, one backslash, the file name and a line end ("dir\name\n"). A path
// given with backslashes is opened with slashes; the lines keep the
// backslashes. Entries come in the order the directory yields them, a
// subdirectory's lines where the subdirectory stands. Directories are never
// written; symbolic links are followed: a link to a missing target, or one
// that loops, is listed like a file, and a link back up the tree is not
// entered twice. An extension is compared byte for byte (case counts) with
// the text after a name's last ".". For listing_doss, any failure writes
// a message, waits for Enter and ends the process with status 1;
// listing_doss_statut skips what fails and reports it instead.
//
// Names may hold any byte. When the output stream is a terminal, each line
// shows its control characters in caret notation, as `cat -v` writes them
// (ESC as ^[, CR as ^M, a line feed as ^J, DEL as ^?; a C1 control as
// M-^@ ... M-^_: the characters U+0080 to U+009F in a UTF-8 locale, the
// bytes 0x80 to 0x9F in any other), so that no name drives the terminal;
// TAB and every other byte as it is. To a file, a pipe or any other stream
// the lines are written exactly as the names were read. The directory named
// in the opening-failure message is always shown in caret notation.
#ifndef TAVORIN_TOOLKIT_LISTING_LISTING_H_
#define TAVORIN_TOOLKIT_LISTING_LISTING_H_

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

// Lists `directory` to `out` (into its subdirectories when `recursive` is
// not 0), keeping only the files whose extension is in `extensions`:
// extensions separated by ":", each optionally written with a leading "*",
// ".", or "*." (as in "*.txt:*.doc"). An empty list, or a null pointer,
// keeps every file. A list longer than 254 characters is refused with a
// message (pause, status 1) before anything is listed.
void listing_doss(const char* directory, FILE* out, int recursive, const char* extensions);

// Writes the same lines as listing_doss for everything it can read, and
// never writes anything else, pauses or ends the process. A subdirectory
// that cannot be opened (or read to its end), or an entry whose status
// cannot be read, is skipped and the walk goes on. Returns 0 when nothing
// failed, else -1 with errno set to the first failure's: a top directory
// that is missing or cannot be opened lists nothing (ENOENT, EACCES,
// ENOTDIR...); an extension list longer than 254 characters, or a null
// `directory` or `out`, is EINVAL before anything is listed; no memory is
// ENOMEM; a write error on `out` during the walk is EIO. `out` is written to
// but neither flushed nor closed: flush it and check it to know that every
// line arrived.
int listing_doss_statut(const char* directory, FILE* out, int recursive, const char* extensions);

// The options of listing_parcours, to be added together.
enum {
  LISTING_RECURSIF = 1,  // enter subdirectories
  LISTING_CASSE = 2      // compare extensions ignoring ASCII case ("*.csv" keeps MARS.CSV)
};

// Calls `rappel(chemin, donnee)` once for each file kept, for a program to
// use the paths itself; writes nothing, never pauses or ends the process.
// - `chemin` is `dossier` with its backslashes read as slashes, one "/"
//   (none added when it already ends with one), then the names below it
//   separated by "/", byte for byte as the file system gave them: "data\2024"
//   gives "data/2024/janvier.csv". The text lives only during the call.
// - `extensions` as for listing_doss (NULL or "" keeps every file, a list
//   over 254 characters is refused); `options` a sum of LISTING_RECURSIF
//   and LISTING_CASSE, or 0.
// - Within each directory, entries come sorted by name in byte order (as
//   strcmp compares them); a subdirectory's files come where its name stands
//   in that order, so the same tree always gives the same sequence.
//   Directories are never given.
// - Symbolic links are followed; a link to a missing target or in a loop is
//   given like a file. A directory already on the way down (same device and
//   inode) is not entered again.
// - Each directory's names are read whole and the directory closed before
//   anything below it is opened or `rappel` is called: one directory is
//   open at a time however deep the tree, and none while `rappel` runs.
//   Paths of any length are walked: one longer than PATH_MAX is opened a
//   piece at a time. With a relative `dossier`, `rappel` must not change the
//   working directory. An exception thrown by a C++ `rappel` goes on to its
//   caller, with nothing of the walk left open.
// - What cannot be read (a directory that cannot be opened or read to its
//   end, an entry whose status cannot be read) is skipped and the walk goes
//   on.
// Returns the value `rappel` returned when it returned anything but 0 (the
// walk stops there); else 0 when nothing failed; else -1 with errno set to
// the first failure's: ENOENT, ENOTDIR, EACCES... for the top directory
// (then nothing is given), EINVAL for a null `dossier` or `rappel`, an
// unknown option or a list over 254 characters, ENOMEM for no memory.
int listing_parcours(const char* dossier, const char* extensions, int options,
                     int (*rappel)(const char* chemin, void* donnee), void* donnee);

// The walker behind listing_doss. `table` holds `count` extensions without
// their dot, compared byte for byte with the text after a name's last ".";
// a count of 0 (or less) keeps every file. `out` is written to but neither
// flushed nor closed.
void print_doss(const char* directory, FILE* out, int recursive, const char (*table)[255],
                int count);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // TAVORIN_TOOLKIT_LISTING_LISTING_H_
