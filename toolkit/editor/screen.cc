// The screen model of an entry that writes its own prompt.
//
// The prompt's last row and the line are one stream of columns from the
// start of the prompt's row: the character at place i of the line (0-based)
// stands at column (c + i) % w of row (c + i) / w, where c is the prompt's
// width in columns and w the terminal's. The cursor is kept on the character
// at the cursor position, or just after the line when it is at the end; rows
// are counted from the prompt's row. The terminal wraps the stream itself
// as it is written, and scrolls when it reaches the bottom of the screen, so
// the rows it wrapped are marked as such for a terminal that wraps them
// again after a resize.
//
// Everything written besides the prompt and the line's characters (the
// numbers n are decimal, at least 1):
//
//   ESC [ n A       cursor up n rows (to the prompt's row; to the cursor's
//                   row from the end of the line)
//   ESC [ n B       cursor down n rows (to the line's last row, for Enter)
//   ESC [ n C       cursor forward n columns (to the cursor's column)
//   ESC [ J         erase from the cursor to the end of the screen (what a
//                   longer line left below and after the line)
//   CR (13)         to the start of the row
//   space, CR       after a line that ends at the right margin: the
//                   terminal holds its cursor on the last column until the
//                   next character, so a space takes it to the start of the
//                   next row (scrolling at the bottom of the screen), CR
//                   back over it, and ESC [ J blanks it
//
// The one-row editing (editor.cc) writes while the prompt and the line fit
// on one row with the cursor after them; it never writes on the last column,
// where terminals differ on what BS does.
#include "toolkit/editor/screen.h"

#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "toolkit/console/console.h"

namespace tavorin::editor {

int forced_width = 0;

namespace {

constexpr int kDefaultWidth = 80;

/* The columns of a text: its bytes, or on a UTF-8 terminal its characters
   (the bytes that do not continue one). */
int columns(const char* text) {
  bool utf8 = terminal_utf8() != 0;
  int n = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (!utf8 || (static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
  }
  return n;
}

/* A cursor move of `n` (none when n is 0 or less). */
void move_cursor(int n, char direction) {
  if (n > 0) printf("\x1b[%d%c", n, direction);
}

}  // namespace

/* TIOCGWINSZ on standard output; a terminal that knows no size reports 0. */
int terminal_width() {
  if (forced_width > 0) return forced_width;
  struct winsize size;
  if (ioctl(1, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col == 0 ? kDefaultWidth : size.ws_col;
}

/* The prompt's row is what follows its last line end. A prompt that ends on
   the right margin leaves the terminal's cursor held on the last column:
   it is taken to the next row, so that the cursor always stands where the
   model says. */
Screen screen_after_prompt(const char* prompt, int width) {
  const char* line_end = strrchr(prompt, '\n');
  const char* row = line_end != nullptr ? line_end + 1 : prompt;
  int c = columns(row);
  Screen screen{row, c, width, c / width};
  if (c > 0 && c % width == 0) fputs(" \r", stdout);
  return screen;
}

bool fits_on_one_row(const Screen& screen, int length) {
  return screen.prompt_columns + length < screen.width;
}

/* The whole stream is written again over what is there, so the screen never
   shows it blank; only then is the rest of the screen erased, which removes
   the rows and columns of a longer line drawn before. From the end of the
   line the cursor goes up to its row and, when its column differs, to the
   start of that row and forward. */
void redraw(Screen& screen, const char* line, int length, int cursor) {
  int w = screen.width;
  move_cursor(screen.cursor_row, 'A');
  putchar('\r');
  fputs(screen.prompt, stdout);
  fwrite(line, 1, static_cast<size_t>(length), stdout);
  int end = screen.prompt_columns + length;
  if (end > 0 && end % w == 0) fputs(" \r", stdout);
  fputs("\x1b[J", stdout);
  int target = screen.prompt_columns + cursor;
  move_cursor(end / w - target / w, 'A');
  if (target % w != end % w) {
    putchar('\r');
    move_cursor(target % w, 'C');
  }
  screen.cursor_row = target / w;
}

void change_width(Screen& screen, int width, const char* line, int length, int cursor) {
  screen.width = width;
  screen.cursor_row = (screen.prompt_columns + cursor) / width;
  redraw(screen, line, length, cursor);
}

/* The line's last row is the one after the margin when the line ends there;
   the cursor is then taken to its start, which is where the next output
   goes. */
bool go_below_line(const Screen& screen, int length) {
  int end = screen.prompt_columns + length;
  move_cursor(end / screen.width - screen.cursor_row, 'B');
  if (end == 0 || end % screen.width != 0) return true;
  putchar('\r');
  return false;
}

}  // namespace tavorin::editor
