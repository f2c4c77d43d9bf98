// The program the screen tests run in a terminal emulator: line entries
// through nomajloc_invite, with the prompt and the profile given (through
// saisie_texte when the profile is "texte"), each line returned shown as
// [line], until input ends. With a third argument "winch"
// it has a SIGWINCH handler of its own, which counts the resizes and those
// it saw with the terminal in its usual (canonical) settings; the counts
// follow each line as (n/m).
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>

#include "toolkit/editor/editor.h"

namespace {

volatile sig_atomic_t resizes = 0;
volatile sig_atomic_t resizes_cooked = 0;

extern "C" void on_resize(int) {
  ++resizes;
  struct termios settings;
  if (tcgetattr(0, &settings) == 0 && (settings.c_lflag & ICANON) != 0) ++resizes_cooked;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  bool winch = argc > 3 && strcmp(argv[3], "winch") == 0;
  if (winch) {
    struct sigaction action = {};
    action.sa_handler = on_resize;
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
  }
  for (;;) {
    char line[255];
    if (strcmp(argv[2], "texte") == 0) {
      saisie_texte(argv[1], line);
    } else {
      nomajloc_invite(argv[1], line, atoi(argv[2]));
    }
    printf("[%s]", line);
    if (winch) printf(" (%d/%d)", static_cast<int>(resizes), static_cast<int>(resizes_cooked));
    printf("\n");
    if (feof(stdin) != 0 || ferror(stdin) != 0) return 0;
  }
}
