// Opening a file: or stopping the program with a message (ouvre_fichier), or
// reporting through errno (ouvre_fichier_statut).
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "toolkit/console/accent_internal.h"
#include "toolkit/console/caret_internal.h"
#include "toolkit/console/console.h"
#include "toolkit/console/toolkit_internal.h"

namespace {

// A directory opens fine with fopen but reads as nothing; it is not a file
// the toolkit can work on, so it counts as an opening failure.
bool is_directory(FILE* stream) {
  struct stat st;
  return fstat(fileno(stream), &st) == 0 && S_ISDIR(st.st_mode);
}

/* `path` is the caller's name copied, made writable: it is read as a path
   (backslashes become slashes, in place) and opened. A directory is refused
   with EISDIR; any other failure keeps fopen's errno. */
FILE* open_copy(char* path, const char* mode) {
  invers_acc(path);
  changeslash(path);
  FILE* stream = fopen(path, mode);
  if (stream != nullptr && is_directory(stream)) {
    fclose(stream);
    stream = nullptr;
    errno = EISDIR;
  }
  return stream;
}

// Longest name ouvre_fichier_statut takes: one line buffer.
const size_t kNameMax = tavorin::kLineBufferSize - 1;

}  // namespace

/* The name is copied so that backslashes can become slashes without touching
   the caller's text; the message shows the converted copy. */
FILE* ouvre_fichier(const char* name, const char* mode) {
  size_t length = strlen(name);
  char* path = tavorin::check_allocation(static_cast<char*>(calloc(length + 1, 1)));
  memcpy(path, name, length + 1);

  FILE* stream = open_copy(path, mode);
  if (stream != nullptr) {
    free(path);
    return stream;
  }

  // The copy goes into chfunc through the hook, cut to what chfunc holds,
  // and is shown with its control characters in caret notation: a name
  // holding escape sequences must not drive the terminal.
  fputs("\n!!! Une erreur est survenue durant l'ouverture du fichier ", stdout);
  tavorin::put_caret(tavorin::acc_chfunc(path), stdout, terminal_utf8() != 0);
  printf(", en mode %s", mode);
  free(path);
  tavorin::end_fatally();
}

/* The same opening with nothing written and nothing ended: the copy is a
   line buffer on the stack, so that no allocation can fail, and a name too
   long for it is refused rather than cut. */
FILE* ouvre_fichier_statut(const char* name, const char* mode) {
  if (name == nullptr || mode == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  size_t length = strnlen(name, kNameMax + 1);
  if (length > kNameMax) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  char path[kNameMax + 1];
  memcpy(path, name, length + 1);
  return open_copy(path, mode);
}
