// The text entry (saisie_texte): the line edited by whole characters
// (grapheme clusters on a UTF-8 terminal), words of letters and digits for
// Ctrl-W and the word keys, the readline control keys, and the line read
// whole when standard input is no terminal.
//
// The key loop, recall and the drawing are editor.cc's (run_entry): this
// file changes the line and the cursor and marks the entry `changed`; it
// writes nothing while keys are edited. What reaches standard output:
//
//   on a terminal of known width:    the prompt and the line drawn by the
//                                    screen model (screen.cc) after each
//                                    key that changed something
//   on a terminal of unknown width:  nothing while keys are edited; the line
//                                    once it ends, then line feed (10)
//                                    (run_entry)
//   standard input no terminal:      the line kept, then line feed (10)
//                                    (read_text_line)
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "toolkit/console/console.h"
#include "toolkit/editor/editor.h"
#include "toolkit/editor/entry.h"
#include "toolkit/editor/key_reader.h"
#include "toolkit/editor/screen.h"
#include "toolkit/editor/text_width.h"
#include "toolkit/unicode/unicode.h"

namespace tavorin::editor {
namespace {

/* The end of the character (on a UTF-8 terminal, the grapheme cluster:
   a letter with its combining marks) that starts at `from`. */
int next_boundary(const Entry& s, int from) {
  if (from >= s.length) return s.length;
  return s.utf8 ? tavorin::editor::cluster_end(s.line, s.length, from) : from + 1;
}

/* The start of the character that ends at `to`. Clusters are found from the
   line's start: their rules read forward. */
int previous_boundary(const Entry& s, int to) {
  int start = 0;
  for (int i = 0; i < to;) {
    start = i;
    i = next_boundary(s, i);
  }
  return start;
}

/* Whether the character at `at` belongs to a word: a letter or a digit (a
   cluster by its first character). Off UTF-8, the ASCII ones and the
   Latin-1 letters. */
bool in_word(const Entry& s, int at) {
  if (!s.utf8) {
    unsigned char b = static_cast<unsigned char>(s.line[at]);
    bool ascii = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    return ascii || b == 0xAA || b == 0xB5 || b == 0xBA || (b >= 0xC0 && b != 0xD7 && b != 0xF7);
  }
  int code_point = 0;
  return tavorin::editor::utf8_character(s.line + at, s.length - at, &code_point) > 0 &&
         tavorin::editor::word_character(code_point);
}

/* The start of the word before `from`: back over what is not a word, then
   over the word. */
int word_start(const Entry& s, int from) {
  int p = from;
  while (p > 0 && !in_word(s, previous_boundary(s, p))) p = previous_boundary(s, p);
  while (p > 0 && in_word(s, previous_boundary(s, p))) p = previous_boundary(s, p);
  return p;
}

/* The end of the word after `from`: over what is not a word, then over the
   word. */
int word_end(const Entry& s, int from) {
  int p = from;
  while (p < s.length && !in_word(s, p)) p = next_boundary(s, p);
  while (p < s.length && in_word(s, p)) p = next_boundary(s, p);
  return p;
}

/* Removes the bytes [from, to) of the line; the cursor goes to `from`. */
void erase(Entry& s, int from, int to) {
  if (from >= to) return;
  memmove(s.line + from, s.line + to, static_cast<size_t>(s.length - to + 1));
  s.length -= to - from;
  s.cursor = from;
  s.changed = true;
}

/* Moves the cursor to the byte `to`; the entry is drawn again if it moved. */
void move_to(Entry& s, int to) {
  if (to != s.cursor) s.changed = true;
  s.cursor = to;
}

}  // namespace

/* The length of the character at `text` that a text entry accepts, or 0
   for one it refuses (then one byte is skipped): in UTF-8 a whole valid
   character that is no control (C0, DEL, U+0080 to U+009F); otherwise the
   bytes 0x20 to 0x7E and 0xA0 to 0xFF. */
int accepted_text(const char* text, int size, bool utf8) {
  unsigned char b = static_cast<unsigned char>(text[0]);
  if (!utf8) return (b >= 0x20 && b < 0x7F) || b >= 0xA0 ? 1 : 0;
  int code_point = 0;
  int n = tavorin::editor::utf8_character(text, size, &code_point);
  if (n == 0 || code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) return 0;
  return n;
}

/* Inserts a whole character at the cursor; one that does not fit whole in
   the 254 bytes is refused. */
void insert_text(Entry& s, const char* text, int n) {
  if (n <= 0 || s.length + n > kMaxLength) return;
  memmove(s.line + s.cursor + n, s.line + s.cursor, static_cast<size_t>(s.length - s.cursor + 1));
  memcpy(s.line + s.cursor, text, static_cast<size_t>(n));
  s.length += n;
  s.cursor += n;
  s.changed = true;
}

/* Removes the character (the grapheme cluster) before the cursor: the
   Backspace key. */
void text_backspace(Entry& s) { erase(s, previous_boundary(s, s.cursor), s.cursor); }

/* The editing keys of a text entry, on whole characters. */
void text_command(Entry& s, tavorin::editor::Command c) {
  using tavorin::editor::Command;
  switch (c) {
    case Command::kUp: recall(s, -1); break;
    case Command::kDown: recall(s, 1); break;
    case Command::kPageUp: recall(s, -9); break;
    case Command::kPageDown: recall(s, 9); break;
    case Command::kHome: move_to(s, 0); break;
    case Command::kEnd: move_to(s, s.length); break;
    case Command::kLeft: move_to(s, previous_boundary(s, s.cursor)); break;
    case Command::kRight: move_to(s, next_boundary(s, s.cursor)); break;
    case Command::kDelete: erase(s, s.cursor, next_boundary(s, s.cursor)); break;
    case Command::kWordLeft: move_to(s, word_start(s, s.cursor)); break;
    case Command::kWordRight: move_to(s, word_end(s, s.cursor)); break;
  }
}

/* The control keys of a text entry; every other control byte is refused. */
void text_control(Entry& s, int byte) {
  switch (byte) {
    case 0x01: move_to(s, 0); break;                             // Ctrl-A
    case 0x05: move_to(s, s.length); break;                      // Ctrl-E
    case 0x15: erase(s, 0, s.cursor); break;                     // Ctrl-U
    case 0x0B: erase(s, s.cursor, s.length); break;              // Ctrl-K
    case 0x17: erase(s, word_start(s, s.cursor), s.cursor); break;  // Ctrl-W
    default: break;
  }
}

namespace {

/* A text entry off a terminal: one line read whole (LF ends it; a CR is a
   control, dropped, so CR LF ends it too), each character the entry
   accepts kept as it is, the others dropped byte by byte, and once a
   character does not fit in the 254 bytes the rest of the line is read and
   dropped, so that nothing of it reaches the next entry. The line kept is
   written after the prompt, as the terminal would have shown it. */
char* read_text_line(char* target) {
  Entry s;
  memset(&s, 0, sizeof s);
  s.utf8 = terminal_utf8() == 1;
  char pending[4];  // a UTF-8 character under way
  int held = 0;
  int expected = 0;
  bool full = false;
  bool skip_line_feed = tavorin::editor::take_line_end_after_cr();
  fflush(stdout);
  for (;;) {
    int b = getch();
    if (b == '\n' && skip_line_feed) {
      skip_line_feed = false;
      continue;
    }
    skip_line_feed = false;
    if (b == EOF || b == '\n') break;
    if (full) continue;
    char c = static_cast<char>(b);
    if (s.utf8 && b >= 0x80) {
      if (b < 0xC0) {  // a continuation byte: only within a character
        if (held == 0) continue;
        pending[held++] = c;
      } else {
        held = 0;
        expected = static_cast<int>(utf8_debut(&c, 1));
        if (expected == 0) continue;
        pending[held++] = c;
      }
      if (held < expected) continue;
    } else {
      held = 0;  // an ASCII byte ends a character under way: it was invalid
      pending[0] = c;
      expected = 1;
      if (accepted_text(pending, 1, s.utf8) == 0) continue;
      held = 1;
    }
    int n = accepted_text(pending, held, s.utf8);
    held = 0;
    if (n == 0) continue;
    if (s.length + n > kMaxLength) {
      full = true;
      continue;
    }
    memcpy(s.line + s.length, pending, static_cast<size_t>(n));
    s.length += n;
  }
  s.line[s.length] = '\0';
  fwrite(s.line, 1, static_cast<size_t>(s.length), stdout);
  putchar('\n');
  fflush(stdout);
  if (s.length > 0) ajout_historique(s.line);
  memcpy(target, s.line, static_cast<size_t>(s.length) + 1);
  return target;
}

}  // namespace
}  // namespace tavorin::editor

char* saisie_texte(const char* invite, char* cible) {
  char converted[2 * tavorin::editor::kMaxLength + 1];
  tavorin::editor::write_prompt(invite, converted);
  if (isatty(0) != 1) return tavorin::editor::read_text_line(cible);
  int width = tavorin::editor::terminal_width();
  if (width <= 0) return tavorin::editor::run_entry(cible, 0, nullptr);
  tavorin::editor::Screen screen = tavorin::editor::screen_after_prompt(converted, width);
  return tavorin::editor::run_entry(cible, 0, &screen);
}
