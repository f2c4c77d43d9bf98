// The screen model of an entry that writes its own prompt: the prompt and the
// line shown over as many rows as they need at the terminal's width, apart
// from the keys and from the one-row editing that the line editor does.
#ifndef TAVORIN_TOOLKIT_EDITOR_SCREEN_H_
#define TAVORIN_TOOLKIT_EDITOR_SCREEN_H_

namespace tavorin::editor {

// What is on the screen: the prompt's last row (what follows its last line
// end, in the terminal's charset, and the columns it takes), the width, and
// the row the terminal's cursor stands on, counted from the prompt's row.
struct Screen {
  const char* prompt;
  int prompt_columns;
  int width;
  int cursor_row;
};

// The width of the terminal on standard output (80 when it reports 0), or 0
// when standard output is not a terminal. forced_width wins when above 0.
int terminal_width();

// For tests and the fuzz target only, 0 otherwise: the width to use in place
// of the terminal's, even when standard output is not a terminal.
extern int forced_width;

// The screen of a prompt just written at the start of a row.
Screen screen_after_prompt(const char* prompt, int width);

// Whether the prompt and a line of `length` characters fit on the
// prompt's row with the cursor after them: the one-row editing then shows
// them as they are.
bool fits_on_one_row(const Screen& screen, int length);

// Draws the prompt and the line again from the prompt's row, the terminal's
// cursor on the character at `cursor`: rows of a longer line drawn before
// are blanked, and a line that ends at the right margin has the cursor shown
// at the start of the next row.
void redraw(Screen& screen, const char* line, int length, int cursor);

// After a change of the window's size to `width`: the terminal has wrapped
// the rows again at the new width, so the cursor stands on the row its place
// in the prompt and line gives; everything is drawn again there.
void change_width(Screen& screen, int width, const char* line, int length, int cursor);

// Takes the cursor to the row below the line's last row, for the line end
// of Enter. Writes the cursor moves to the line's last row and returns
// whether a line feed must still follow (not when the line ends at the right
// margin: the cursor is already at the start of the row below).
bool go_below_line(const Screen& screen, int length);

}  // namespace tavorin::editor

#endif  // TAVORIN_TOOLKIT_EDITOR_SCREEN_H_
