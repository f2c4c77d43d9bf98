// A calculator at the terminal: each expression typed is evaluated and its
// value shown, until a line holding q or Q ends the program, or input ends
// (a line typed before the end is still evaluated).
//
// The keys are those of the evaluator's input profile on a French keyboard:
// digits (also from the unshifted number row), + - * / ( ) and "." (also
// from "," ";" "?"); the arrow keys recall earlier lines.
#include <stdio.h>

#include "toolkit/calc/calc.h"
#include "toolkit/console/console.h"

int main() {
  putsacc("Calculatrice: tapez une expression puis Entr\xe9" "e, ou q pour quitter.\n");
  // After an entry, feof or ferror on stdin means input has ended: every
  // later entry would return at once, so the loop stops there.
  while (feof(stdin) == 0 && ferror(stdin) == 0) {
    fputs("> ", stdout);
    float value = interpret_calc("");
    if (value == CALC_VIDE) continue;  // an empty line
    if (value == CALC_ERREUR) {        // the message and its pause are done
      putchar('\n');
      continue;
    }
    printf("= %.9g\n", static_cast<double>(value));
  }
  return 0;
}
