// A calculator at the terminal: each line typed (profile 5 of the line
// editor) or piped is evaluated with calc_calcule and its value shown with at
// most 15 significant digits, which every double holds exactly (0.1+0.2
// shows 0.3), until q, Q or the end of input. An error shows its message and
// a caret under the place at fault, and the next line is read at once, so a
// script goes on.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "toolkit/calc/calc.h"
#include "toolkit/console/console.h"
#include "toolkit/editor/editor.h"

namespace {

const char kPrompt[] = "> ";

// The width the entry wraps the line at: the terminal's, or none (0) when
// standard output is not a terminal.
size_t screen_width() {
  if (isatty(1) == 0) return 0;
  struct winsize size = {};
  if (ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

/* Shows the message of `status` under the line just entered, a caret first
   under the character at `column` (the end counts as one past the last).
   The entry wrapped a long line at the screen's width: the caret goes under
   the last row only, so a place on an earlier row is given as a number. */
void show_error(int status, int column, size_t length) {
  const char* message = calc_message(status);
  if (column <= 0) {
    putsacc(message);
    putchar('\n');
    return;
  }
  size_t place = strlen(kPrompt) + static_cast<size_t>(column) - 1;
  size_t width = screen_width();
  size_t row_start = 0;
  if (width > 0) row_start = (strlen(kPrompt) + length - 1) / width * width;
  if (place < row_start || (width > 0 && place - row_start >= width)) {
    printf("colonne %d: ", column);
    putsacc(message);
    putchar('\n');
    return;
  }
  printf("%*s^ ", static_cast<int>(place - row_start), "");
  putsacc(message);
  putchar('\n');
}

}  // namespace

int main() {
  putsacc("Calculatrice: tapez une expression puis Entr\xe9" "e, ou q pour quitter.\n");
  // After an entry, feof or ferror on stdin means input has ended: every
  // later entry would return at once, so the loop stops there.
  // The prompt is the entry's own, so that an expression longer than the
  // window's width stays true on the screen.
  while (feof(stdin) == 0 && ferror(stdin) == 0) {
    char expression[255];
    nomajloc_invite(kPrompt, expression, 5);
    if (strpbrk(expression, "qQ") != nullptr) exit(0);
    if (expression[0] == '\0') continue;  // an empty line
    double value = 0.0;
    int column = 0;
    int status = calc_calcule(expression, &value, &column);
    if (status != CALC_OK) {
      show_error(status, column, strlen(expression));
      continue;
    }
    printf("= %.15g\n", value);
  }
  return 0;
}
