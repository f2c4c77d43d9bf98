// Recursive listing of a directory tree to a stream, filtered by extension.
//
// Paths are written with backslash separators: every line is the directory
// path, one backslash, the file name and a line end ("dir\name\n"). A path
// given with backslashes is opened with slashes; the lines keep the
// backslashes. Entries come in the order the directory yields them, a
// subdirectory's lines where the subdirectory stands. Directories are never
// written; symbolic links are followed. For listing_doss, any failure writes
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
