// The signature drawing shown when a program ends.
#include <stdio.h>

#include "toolkit/console/console.h"

/* Nine lines after a blank one, then the pause, so the drawing stays on
   screen until a key is pressed. */
void Fuck() {
  static const char* const drawing[] = {
      "        _____________________",
      "       /                     \\",
      "      |   Fin du programme.   |",
      "      |   Merci et a bientot. |",
      "       \\_____________________/",
      "              \\",
      "               \\   (\\_/)",
      "                   (o.o)",
      "                   (> <)    -- Tavorin",
  };
  putchar('\n');
  for (const char* line : drawing) puts(line);
  Pause();
}
