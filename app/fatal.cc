#include "app/fatal.h"

#include <stdlib.h>

#include "toolkit/console/console.h"

namespace tavorin {

/* The message stays on the screen until the user has read it: the program
   may have opened a window of its own that closes when it ends. */
void pause_then_fail() {
  Pause();
  exit(1);
}

}  // namespace tavorin
