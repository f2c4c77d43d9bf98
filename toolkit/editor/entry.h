// One line entry in progress, shared by the profile entries (editor.cc: the
// key loop, the one-row echo, recall) and the text entry (text_entry.cc:
// whole characters, words, control keys, lines off a terminal).
#ifndef TAVORIN_TOOLKIT_EDITOR_ENTRY_H_
#define TAVORIN_TOOLKIT_EDITOR_ENTRY_H_

#include "toolkit/console/toolkit_internal.h"
#include "toolkit/editor/key_reader.h"
#include "toolkit/editor/screen.h"

namespace tavorin::editor {

// The most bytes a line holds, its NUL apart.
constexpr int kMaxLength = tavorin::kLineBufferSize - 1;

// The most one key writes: a recall over a full line, BS and blanks over
// it and the new text (4 x 254), with room to spare.
constexpr int kMaxEcho = 1100;

// One line entry in progress: the work line, its length and the cursor, and
// what the key being handled writes.
// A text entry (saisie_texte) edits whole characters and is drawn by the
// screen model after each key that changed something (`changed`); the
// profile entries write their one-row echo.
struct Entry {
  char line[kMaxLength + 1];
  int length;
  int cursor;
  char echo[kMaxEcho];
  int echo_length;
  int profile;
  bool text;
  bool utf8;
  bool changed;
};

// In editor.cc.

// Replaces the line with the history line `step` away in the browse
// (parcours_historique); the cursor goes to its end.
void recall(Entry& s, int step);

// One line entry (a text entry when `profile` is 0; `screen` null for the
// one-row drawing) into `target`, which it returns.
char* run_entry(char* target, int profile, Screen* screen);

// Writes the prompt through the accent hook and keeps in `converted` what
// was written.
void write_prompt(const char* invite, char (&converted)[2 * kMaxLength + 1]);

// In text_entry.cc.

// The length of the character at `text` (`size` bytes available) that a
// text entry accepts, or 0 for one it refuses.
int accepted_text(const char* text, int size, bool utf8);

// Inserts a whole character of `n` bytes at the cursor, if it fits.
void insert_text(Entry& s, const char* text, int n);

// Removes the character (the grapheme cluster) before the cursor.
void text_backspace(Entry& s);

// The editing and recall keys of a text entry.
void text_command(Entry& s, Command c);

// The control keys of a text entry (Ctrl-A, E, U, K, W); others do nothing.
void text_control(Entry& s, int byte);

}  // namespace tavorin::editor

#endif  // TAVORIN_TOOLKIT_EDITOR_ENTRY_H_
