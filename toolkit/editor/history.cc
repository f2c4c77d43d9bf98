// The input history: a ring of ten line slots with a write index and a
// browse index; the history the entries use (the global one unless the
// program chose another); and a history saved to and loaded from a file,
// one line a line, oldest first.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/console/toolkit_internal.h"
#include "toolkit/editor/editor.h"

Historique historique;

namespace {

// The history that the entries and the history calls act on; null for the
// global one.
Historique* chosen = nullptr;

Historique& active() { return chosen != nullptr ? *chosen : historique; }

constexpr int kLastSlot = 9;
constexpr int kMaxLength = tavorin::kLineBufferSize - 1;

/* Clamps a browse position to the slots: the history is browsed by slot
   number, never wrapped. Works on long long so that no step, however
   large, overflows. */
long long clamp_slot(long long index) {
  if (index < 0) return 0;
  if (index > kLastSlot) return kLastSlot;
  return index;
}

}  // namespace

/* Empties the history. Only the first byte of each slot is cleared: that is
   what makes a slot empty. */
void init_historique_saisie() {
  Historique& h = active();
  h.index_parcours = 0;
  h.index_ecriture = 0;
  for (char* slot : h.ligne) slot[0] = '\0';
}

/* Records a line in the slot at the write index and makes the slot after it
   the starting point of the next browse. A line longer than a slot holds is
   cut to 254 characters. The line may be a slot of the history itself, as
   parcours_historique returns. A write index outside the slots (the record is
   public) starts again at slot 0 rather than writing out of bounds. */
namespace {

void record(Historique& h, const char* line) {
  int slot = h.index_ecriture;
  if (slot < 0 || slot > kLastSlot) slot = 0;
  size_t length = strnlen(line, kMaxLength);
  memmove(h.ligne[slot], line, length);  // `line` may be a slot
  h.ligne[slot][length] = '\0';
  slot = slot == kLastSlot ? 0 : slot + 1;
  h.index_ecriture = slot;
  h.index_parcours = slot;
}

}  // namespace

void ajout_historique(const char* line) {
  if (line == nullptr) return;
  record(active(), line);
}

/* Moves the browse index by the step and searches from there for a filled
   slot, moving by the step again after each empty one. A +9 step searches
   downwards, from slot 9 to the newest line; a search that runs into slot 9
   turns back down. After 19 moves without a filled slot the search stops on
   an empty one, so an empty history gives an empty text. */
const char* parcours_historique(int step) {
  Historique& h = active();
  long long move = step;
  long long index = clamp_slot(static_cast<long long>(h.index_parcours) + move);
  if (move == kLastSlot) move = -1;
  for (int tries = 1; h.ligne[index][0] == '\0';) {
    ++tries;
    index += move;
    if (index < 0) {
      index = 0;
    } else if (index > kLastSlot) {
      index = kLastSlot;
      move = -1;
    }
    if (tries == 20) break;
  }
  h.index_parcours = static_cast<int>(index);
  return h.ligne[index];
}

Historique* historique_choisit(Historique* h) {
  Historique* before = &active();
  chosen = h == &historique ? nullptr : h;
  return before;
}

/* The lines go first to a new file beside `nom`, with the mode of the file
   it replaces, which it then replaces: a write that fails (a full disk)
   leaves the file as it was. A
   line holding a line end could not be read back as one line: it is left
   out. The slots are written from the write index on, which is the oldest
   line once the ring has gone round; a write index outside the slots (the
   record is public) starts at slot 0. */
int historique_enregistre(const Historique* h, const char* nom) {
  if (h == nullptr || nom == nullptr || nom[0] == '\0') {
    errno = EINVAL;
    return -1;
  }
  size_t size = strlen(nom);
  char* temporary = static_cast<char*>(malloc(size + sizeof ".XXXXXX"));
  if (temporary == nullptr) return -1;
  memcpy(temporary, nom, size);
  memcpy(temporary + size, ".XXXXXX", sizeof ".XXXXXX");
  int fd = mkstemp(temporary);
  if (fd < 0) {
    int error = errno;
    free(temporary);
    errno = error;
    return -1;
  }
  // The new file gets the mode of the one it replaces, or the usual mode of
  // a new file (mkstemp makes it private).
  struct stat existing;
  if (stat(nom, &existing) == 0) {
    fchmod(fd, existing.st_mode & 07777);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  FILE* out = fdopen(fd, "w");
  bool ok = out != nullptr;
  int first = h->index_ecriture >= 0 && h->index_ecriture <= kLastSlot ? h->index_ecriture : 0;
  for (int i = 0; ok && i <= kLastSlot; ++i) {
    const char* line = h->ligne[(first + i) % (kLastSlot + 1)];
    size_t length = strnlen(line, kMaxLength);
    if (length == 0 || memchr(line, '\n', length) != nullptr || memchr(line, '\r', length) != nullptr) {
      continue;
    }
    ok = fwrite(line, 1, length, out) == length && putc('\n', out) != EOF;
  }
  int error = errno;
  if (out != nullptr) {
    if (fclose(out) != 0 && ok) {
      ok = false;
      error = errno;
    }
  } else {
    close(fd);
  }
  if (ok && rename(temporary, nom) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) unlink(temporary);
  free(temporary);
  if (!ok) {
    errno = error;
    return -1;
  }
  return 0;
}

/* The file is read into a history of its own, which replaces `h` only when
   the whole file was read: a failure leaves `h` as it was. A line that
   cannot be one of the history (empty, longer than 254 bytes, holding a
   NUL) is skipped; a CR before the LF belongs to the line end, and so does
   a last line without one. */
int historique_charge(Historique* h, const char* nom) {
  if (h == nullptr || nom == nullptr) {
    errno = EINVAL;
    return -1;
  }
  FILE* in = fopen(nom, "r");
  if (in == nullptr) return -1;
  Historique loaded;
  memset(&loaded, 0, sizeof loaded);
  char line[kMaxLength + 2];
  size_t length = 0;
  bool skip = false;
  for (;;) {
    int c = getc(in);
    if (c == EOF || c == '\n') {
      if (length > 0 && line[length - 1] == '\r') --length;
      if (!skip && length > 0 && length <= kMaxLength) {
        line[length] = '\0';
        record(loaded, line);
      }
      if (c == EOF) break;
      length = 0;
      skip = false;
    } else if (c == '\0' || length > kMaxLength) {
      skip = true;
    } else {
      line[length++] = static_cast<char>(c);
    }
  }
  bool failed = ferror(in) != 0;
  int error = errno;
  fclose(in);
  if (failed) {
    errno = error != 0 ? error : EIO;
    return -1;
  }
  *h = loaded;
  return 0;
}
