// Fatal error reporting, and how every fatal failure ends.
#include <stdlib.h>

#include "toolkit/console/console.h"
#include "toolkit/console/toolkit_internal.h"

namespace tavorin {

/* One place for the end of every fatal failure of the toolkit: the message
   is already written, the pause lets the user read it before the window or
   the program is gone. */
void end_fatally(void (*pause)(void)) {
  pause();
  exit(1);
}

}  // namespace tavorin

/* ER holds the result of the last checked allocation: a null pointer is the
   only failure this routine knows about. The message goes to standard output,
   the system's reason to standard error; stdout is flushed in between so the
   two appear in that order. */
void Erreur(int type) {
  if (ER != nullptr) return;
  const char* message = nullptr;
  const char* label = nullptr;
  if (type == 1) {
    message = "\nErreur d'allocation de m\xe9moire, la m\xe9moire vive est insuffisante.\n";
    label = "malloc";
  } else if (type == 2) {
    message = "\nErreur lors de la saisie au clavier.\n";
    label = "gets";
  }
  if (message != nullptr) {
    putsacc(message);
    fflush(stdout);
    perror(label);
  }
  tavorin::end_fatally(DPause);
}
