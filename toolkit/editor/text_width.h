// What the editor needs to know of Unicode text, in one place: where a UTF-8
// character and a grapheme cluster (a character with its combining marks, an
// emoji sequence) end, and how many screen columns a character takes. The
// rest of the editor asks only these, so the tables behind them can change
// in one file.
#ifndef TAVORIN_TOOLKIT_EDITOR_TEXT_WIDTH_H_
#define TAVORIN_TOOLKIT_EDITOR_TEXT_WIDTH_H_

namespace tavorin::editor {

// The well-formed UTF-8 character at the start of `text` (`size` bytes
// available): its length in bytes, 1 to 4, with its code point in
// `*code_point`; 0 when none starts there (an invalid or unfinished one).
int utf8_character(const char* text, int size, int* code_point);

// The screen columns a code point takes: 2 for wide and full-width ones
// (East Asian wide, emoji), 0 for combining marks, zero-width characters and
// controls (the editor never shows them), 1 otherwise.
int character_columns(int code_point);

// The end (a byte offset) of the grapheme cluster that starts at `from` in
// a UTF-8 text of `size` bytes. A byte that starts no valid character is a
// cluster alone. `from` < `size`.
int cluster_end(const char* text, int size, int from);

// Whether a code point is a letter or a decimal digit: what words are made of.
bool word_character(int code_point);

// The columns a UTF-8 text of `size` bytes takes: the sum over its
// characters (an invalid byte one column, a control none).
int text_columns(const char* text, int size);

}  // namespace tavorin::editor

#endif  // TAVORIN_TOOLKIT_EDITOR_TEXT_WIDTH_H_
