// A calculator at the terminal: each expression typed is evaluated and its
// value shown, until a line holding q or Q ends the program, or input ends
// (a line typed before the end is still evaluated).
//
// The keys are those of the evaluator's input profile on a French keyboard:
// digits (also from the unshifted number row), + - * / ( ) and "." (also
// from "," ";" "?"); the arrow keys recall earlier lines.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "toolkit/calc/calc.h"
#include "toolkit/console/console.h"
#include "toolkit/editor/editor.h"

int main() {
  putsacc("Calculatrice: tapez une expression puis Entr\xe9" "e, ou q pour quitter.\n");
  // After an entry, feof or ferror on stdin means input has ended: every
  // later entry would return at once, so the loop stops there.
  // The prompt is the entry's own, so that an expression longer than the
  // window's width stays true on the screen.
  while (feof(stdin) == 0 && ferror(stdin) == 0) {
    char expression[255];
    nomajloc_invite("> ", expression, 5);
    if (strpbrk(expression, "qQ") != nullptr) exit(0);
    if (expression[0] == '\0') continue;  // an empty line
    float value = interpret_calc(expression);
    if (value == CALC_ERREUR) {        // the message and its pause are done
      putchar('\n');
      continue;
    }
    printf("= %.9g\n", static_cast<double>(value));
  }
  return 0;
}
