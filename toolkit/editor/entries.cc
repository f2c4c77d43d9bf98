// The ready-made line entries, one for each input profile.
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "toolkit/console/console.h"
#include "toolkit/console/toolkit_internal.h"
#include "toolkit/editor/editor.h"

namespace {

using tavorin::kLineBufferSize;

/* The quit letters: a line that holds q or Q anywhere asks to quit. */
bool asks_to_quit(const char* line) {
  return strchr(line, 'q') != nullptr || strchr(line, 'Q') != nullptr;
}

/* One line entry in `profile`: the line is read into the target, copied into
   the entry's own buffer and checked for a quit letter. Quitting ends the
   process with status 0 and no message; the line is already in the history
   and the terminal already has its usual settings. */
char* entry(char* target, int profile) {
  char copy[kLineBufferSize];
  nomajloc(target, profile);
  strcpy(copy, target);
  if (asks_to_quit(copy)) exit(0);
  strcpy(target, copy);
  return target;
}

}  // namespace

char* nomajloc_des(char* target) { return entry(target, 2); }
char* nomajloc_attaque(char* target) { return entry(target, 3); }
char* nomajloc_calc(char* target) { return entry(target, 4); }
char* nomajloc_interpret_calc(char* target) { return entry(target, 5); }
char* nomajloc_gestion_combattant(char* target) { return entry(target, 6); }

/* Reads a whole number in profile 1 into chfunc. Quitting and an empty line
   come back as reserved results, and the caller decides what to do. The
   number is read as atoi reads it (a recalled line may hold more than
   digits), but a value outside the int range is clamped to it instead of
   being undefined. */
int chiffre_lettre() {
  char copy[kLineBufferSize];
  nomajloc(chfunc, 1);
  strcpy(copy, chfunc);
  if (asks_to_quit(copy)) return CHIFFRE_QUITTER;
  if (copy[0] == '\0') return CHIFFRE_VIDE;
  long value = strtol(copy, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}
