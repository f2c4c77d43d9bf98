// fputs_caret: the caret notation of the messages and the listing, for any
// stream a program chooses.
//
// The text is first written in caret notation to a memory stream, then to
// the caller's stream with one fwrite, so that the result says, as fputs's
// does, whether the whole text was written.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include "toolkit/console/caret_internal.h"
#include "toolkit/console/console.h"

int fputs_caret(const char* texte, FILE* flux) {
  if (texte == nullptr || flux == nullptr) {
    errno = EINVAL;
    return EOF;
  }
  char* shown = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&shown, &size);
  if (memory == nullptr) return EOF;
  tavorin::put_caret(texte, memory, terminal_utf8() != 0);
  bool prepared = ferror(memory) == 0;
  if (fclose(memory) != 0) prepared = false;
  if (!prepared) {
    free(shown);
    errno = ENOMEM;
    return EOF;
  }
  size_t written = fwrite(shown, 1, size, flux);
  free(shown);
  if (written != size) return EOF;
  return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}
