// The screen model of an entry that writes its own prompt: the prompt and the
// line shown over as many rows as they need at the terminal's width, apart
// from the keys and from the one-row editing that the line editor does.
#ifndef TAVORIN_TOOLKIT_EDITOR_SCREEN_H_
#define TAVORIN_TOOLKIT_EDITOR_SCREEN_H_

namespace tavorin::editor {

// A place on the screen: a row counted from the prompt's row, and a column.
struct Spot {
  int row;
  int column;
};

// What is on the screen: the prompt's last row (what follows its last line
// end, in the terminal's charset), the width and height, whether characters
// are UTF-8 (else one byte, one column), the row the terminal's cursor
// stands on, counted from the prompt's row, and the screen row (0 at the
// top, negative once scrolled off it) of the prompt's row when the terminal
// told it, kUnknownRow otherwise; and how many rows of the stream are
// above the top of the screen, where the terminal put them on a resize
// (into its scrollback): they cannot be drawn again, so drawing starts
// below them.
constexpr int kUnknownRow = -1000000;
struct Screen {
  const char* prompt;
  int width;
  int height;
  bool utf8;
  int cursor_row;
  int top_row;
  int hidden_rows;
};

// Where the terminal said its cursor stands: a screen row and column, from 0.
struct CursorReport {
  int row;
  int column;
};

// The width of the terminal on standard output (80 when it reports 0), or 0
// when standard output is not a terminal; forced_width (test_seams.h) when
// above 0.
int terminal_width();

// The screen of a prompt just written at the start of a row.
Screen screen_after_prompt(const char* prompt, int width);

// Where the character at byte `position` of the line (or the cursor after
// the line, when `position` is `length`) stands.
Spot spot_of(const Screen& screen, const char* line, int length, int position);

// Whether the prompt and `columns` more columns fit on the prompt's row with
// the cursor after them: the one-row editing then shows them as they are.
bool fits_on_one_row(const Screen& screen, int columns);

// Draws the prompt and the line again from the prompt's row, the terminal's
// cursor on the character at `cursor`: rows of a longer line drawn before
// are blanked, and a line that ends at the right margin has the cursor shown
// at the start of the next row.
void redraw(Screen& screen, const char* line, int length, int cursor);

// After a change of the window's size to `width` x `height`: where the
// prompt's row now is comes from where the terminal says its cursor stands
// (`report`, null when it did not answer): the terminal either wrapped the
// rows again at the new width (the cursor then stands at its place in the
// rewrapped prompt and line) or cut them (the cursor kept its row); the
// column it gives tells which, and, when both would give that column, the
// row of the prompt it told before. Without an answer the rows are taken to
// be wrapped again. Everything is drawn again there.
void change_width(Screen& screen, int width, int height, const char* line, int length, int cursor,
                  const CursorReport* report);

// Draws the prompt and the line from the start of the row the terminal's
// cursor stands on (after the program was stopped and continued).
void redraw_here(Screen& screen, const char* line, int length, int cursor);

// Takes the cursor to the row below the line's last row, for the line end
// of Enter. Writes the cursor moves to the line's last row and returns
// whether a line feed must still follow (not when the line ends at the right
// margin: the cursor is already at the start of the row below).
bool go_below_line(const Screen& screen, const char* line, int length);

// The height of the terminal on standard output (24 when it reports 0).
int terminal_height();

}  // namespace tavorin::editor

#endif  // TAVORIN_TOOLKIT_EDITOR_SCREEN_H_
