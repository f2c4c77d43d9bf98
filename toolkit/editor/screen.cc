// The screen model of an entry that writes its own prompt.
//
// The prompt's last row and the line are one stream of grapheme clusters
// (bytes outside UTF-8), wrapped by the terminal as written: a wide
// character that does not fit on the last column goes to the next row.
// After a resize the cursor position report (key_reader.cc asks) tells
// whether the terminal rewrapped its rows (tmux) or cut them (xterm), and
// so where the prompt's row now is.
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
#include "toolkit/editor/test_seams.h"
#include "toolkit/editor/text_width.h"

namespace tavorin::editor {

int forced_width = 0;

namespace {

constexpr int kDefaultWidth = 80;
constexpr int kDefaultHeight = 24;

/* A walk along the stream, character by character. */
struct Walk {
  int width;
  Spot at;

  /* Where a character of `columns` columns starts: on the next row when it
     does not fit before the margin. */
  Spot start(int columns) const {
    if (columns > 1 && columns <= width && at.column + columns > width) return Spot{at.row + 1, 0};
    return at;
  }
  void pass(int columns) {
    at = start(columns);
    at.column += columns;
    if (at.column >= width) at = Spot{at.row + 1, 0};
  }
};

/* The end of the character that starts at `from`, and its columns. */
int character_end(const Screen& screen, const char* text, int size, int from) {
  return screen.utf8 ? cluster_end(text, size, from) : from + 1;
}
int columns_of(const Screen& screen, const char* text, int from, int end) {
  return screen.utf8 ? text_columns(text + from, end - from) : end - from;
}

/* Walks `size` bytes of `text`, stopping before the character at `stop`
   (when it is below `size`); returns the offset where it stopped. */
int walk_text(const Screen& screen, Walk& walk, const char* text, int size, int stop) {
  int i = 0;
  while (i < size && i < stop) {
    int end = character_end(screen, text, size, i);
    walk.pass(columns_of(screen, text, i, end));
    i = end;
  }
  return i;
}

Walk after_prompt(const Screen& screen) {
  Walk walk{screen.width, Spot{0, 0}};
  int size = static_cast<int>(strlen(screen.prompt));
  walk_text(screen, walk, screen.prompt, size, size);
  return walk;
}

/* Whether a stream that ends at `end` ends on the right margin. */
bool ends_on_margin(Spot end) { return end.row > 0 && end.column == 0; }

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

int terminal_height() {
  struct winsize size;
  if (ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_row == 0) return kDefaultHeight;
  return size.ws_row;
}

/* The prompt's row is what follows its last line end. A prompt that ends on
   the right margin leaves the terminal's cursor held on the last column:
   it is taken to the next row, so that the cursor always stands where the
   model says. */
Screen screen_after_prompt(const char* prompt, int width) {
  const char* line_end = strrchr(prompt, '\n');
  const char* row = line_end != nullptr ? line_end + 1 : prompt;
  Screen screen{row, width, terminal_height(), terminal_utf8() != 0, 0, kUnknownRow, 0};
  Spot end = after_prompt(screen).at;
  screen.cursor_row = end.row;
  if (ends_on_margin(end)) fputs(" \r", stdout);
  return screen;
}

Spot spot_of(const Screen& screen, const char* line, int length, int position) {
  Walk walk = after_prompt(screen);
  int at = walk_text(screen, walk, line, length, position);
  if (at >= length) return walk.at;
  int end = character_end(screen, line, length, at);
  return walk.start(columns_of(screen, line, at, end));
}

bool fits_on_one_row(const Screen& screen, int columns) {
  Spot end = after_prompt(screen).at;
  return end.row == 0 && end.column + columns < screen.width;
}

/* Writes the stream from the first character whose row is `row` or below. */
void write_from_row(const Screen& screen, const char* line, int length, int row) {
  Walk walk{screen.width, Spot{0, 0}};
  const char* texts[2] = {screen.prompt, line};
  int sizes[2] = {static_cast<int>(strlen(screen.prompt)), length};
  for (int t = 0; t < 2; ++t) {
    const char* text = texts[t];
    int start = 0;
    while (start < sizes[t]) {
      int end = character_end(screen, text, sizes[t], start);
      int columns = columns_of(screen, text, start, end);
      if (walk.start(columns).row >= row) break;
      walk.pass(columns);
      start = end;
    }
    fwrite(text + start, 1, static_cast<size_t>(sizes[t] - start), stdout);
  }
}

/* Writes the stream over what is there, then erases the rest of the screen
   (no blank flash). Rows scrolled above the top are not drawn again, unless
   the cursor belongs on one of them (the line became shorter). */
void redraw(Screen& screen, const char* line, int length, int cursor) {
  Spot target = spot_of(screen, line, length, cursor);
  if (screen.hidden_rows > target.row) screen.hidden_rows = target.row;
  move_cursor(screen.cursor_row - screen.hidden_rows, 'A');
  putchar('\r');
  write_from_row(screen, line, length, screen.hidden_rows);
  Spot end = spot_of(screen, line, length, length);
  if (ends_on_margin(end)) fputs(" \r", stdout);
  fputs("\x1b[J", stdout);
  move_cursor(end.row - target.row, 'A');
  if (target.column != end.column) {
    putchar('\r');
    move_cursor(target.column, 'C');
  }
  screen.cursor_row = target.row;
  if (screen.top_row != kUnknownRow && screen.top_row + end.row > screen.height - 1) {
    screen.top_row = screen.height - 1 - end.row;
  }
}

/* A terminal that wraps again puts the cursor where its place in the stream
   falls at the new width; one that cuts keeps its row, and its column
   unless the margin moved left of it (or keeps it past the margin). A
   terminal that wraps again may keep the cursor's row and move the rows
   above it into its scrollback: those of the stream that went there are
   left there, rewrapped by the terminal, and not drawn a second time. */
void change_width(Screen& screen, int width, int height, const char* line, int length, int cursor,
                  const CursorReport* report) {
  Spot before = spot_of(screen, line, length, cursor);
  int cut_row = screen.cursor_row;
  int cut_column = before.column < width - 1 ? before.column : width - 1;
  screen.width = width;
  screen.height = height;
  Spot wrapped = spot_of(screen, line, length, cursor);
  int up = wrapped.row;
  screen.hidden_rows = 0;
  if (report == nullptr) {
    screen.top_row = kUnknownRow;
  } else {
    bool as_wrapped = report->column == wrapped.column;
    bool as_cut = report->column == cut_column || report->column == before.column;
    bool row_as_cut = screen.top_row != kUnknownRow && report->row - cut_row == screen.top_row;
    if (as_cut && (!as_wrapped || row_as_cut)) up = cut_row;
    screen.hidden_rows = up > report->row ? up - report->row : 0;
    screen.top_row = report->row - up;
  }
  screen.cursor_row = up;
  redraw(screen, line, length, cursor);
}

void redraw_here(Screen& screen, const char* line, int length, int cursor) {
  screen.cursor_row = 0;
  screen.hidden_rows = 0;
  screen.top_row = kUnknownRow;
  redraw(screen, line, length, cursor);
}

/* The line's last row is the one after the margin when the line ends there;
   the cursor is then taken to its start, which is where the next output
   goes. */
bool go_below_line(const Screen& screen, const char* line, int length) {
  Spot end = spot_of(screen, line, length, length);
  move_cursor(end.row - screen.cursor_row, 'B');
  if (!ends_on_margin(end)) return true;
  putchar('\r');
  return false;
}

}  // namespace tavorin::editor
