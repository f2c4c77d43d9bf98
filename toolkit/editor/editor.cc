// The line editor: one line entry, key by key, with its own echo.
//
// The line is shown on one screen line from the column where the terminal's
// cursor stood at the start, and the terminal's cursor is kept at the
// editor's cursor position. No escape sequence is ever written; everything
// written is one of these (BS is the byte 8, p the cursor position, n the
// line length before the key):
//
//   accepted character c, p == n:    c
//   accepted character c, p < n:     line[p], line[p..n-1], BS x (n-p+1), c
//                                    (the tail redrawn one column further
//                                    right, back to p, then c in its place)
//   left arrow, p > 0:               BS
//   right arrow, p < n:              line[p]
//   Home:                            BS x p
//   End:                             line[p..n-1]
//   Backspace, p == n > 0:           BS, space, BS
//   Backspace, 0 < p < n:            BS, line[p..n-1], space, BS x (n-p+1)
//   Delete, p < n:                   line[p+1..n-1], space, BS x (n-p)
//   recall of a text t:              BS x p, space x n, BS x n, t
//   Enter or end of input:           line feed (10), written once the
//                                    terminal has its usual settings again
//
// Any other key writes nothing. The entries with a prompt write these bytes
// while prompt and line fit on one row, else screen.cc redraws them.
//
// Suspend: CR LF below the line before the stop (nomajloc: the rest of the
// line first); on continuing, the entry drawn again (nomajloc: the line
// from the cursor, then BS back to it).
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "toolkit/console/console.h"
#include "toolkit/console/toolkit_internal.h"
#include "toolkit/editor/editor.h"
#include "toolkit/editor/key_reader.h"
#include "toolkit/editor/key_table.h"
#include "toolkit/editor/raw_session.h"
#include "toolkit/editor/screen.h"
#include "toolkit/editor/test_seams.h"
#include "toolkit/editor/text_width.h"
#include "toolkit/unicode/unicode.h"

namespace {

constexpr char kBackspaceByte = 8;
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

/* Adds one byte to what the key writes. */
void put(Entry& s, char c) {
  if (s.echo_length < kMaxEcho) s.echo[s.echo_length++] = c;
}

/* Writes c `times` times: the runs of BS and blanks of every redraw. */
void put_repeated(Entry& s, char c, int times) {
  for (int i = 0; i < times; ++i) put(s, c);
}

/* Writes `length` characters of the line from `start`; nothing when the
   count is 0 or less, as at the bounds of the line. */
void put_span(Entry& s, const char* start, int length) {
  for (int i = 0; i < length; ++i) put(s, start[i]);
}

/* Inserts an accepted character at the cursor. In the middle of the line the
   tail is redrawn one column to the right first, from the character under
   the cursor, and the cursor brought back, so that c then lands in place. A
   full line refuses the character, as a refused key: nothing is written. */
void insert(Entry& s, char c) {
  if (s.length >= kMaxLength) return;
  int p = s.cursor;
  int n = s.length;
  if (p < n) {
    memmove(s.line + p + 1, s.line + p, static_cast<size_t>(n - p + 1));
    put_span(s, s.line + p, n - p + 1);
    put_repeated(s, kBackspaceByte, n - p + 1);
  }
  put(s, c);
  s.line[p] = c;
  ++s.cursor;
  ++s.length;
}

/* Removes the character under the cursor (the Delete key). The tail is drawn
   again one column to the left, a space blanks the old last column, and the
   cursor goes back to where it was. */
void delete_at_cursor(Entry& s) {
  int p = s.cursor;
  int n = s.length;
  if (p >= n) return;
  memmove(s.line + p, s.line + p + 1, static_cast<size_t>(n - p));
  s.length = n - 1;
  put_span(s, s.line + p, n - 1 - p);
  put(s, ' ');
  put_repeated(s, kBackspaceByte, n - p);
}

/* Removes the character before the cursor (the Backspace key), redrawing the
   tail as delete_at_cursor does once the cursor has moved back one column. */
void backspace(Entry& s) {
  int p = s.cursor;
  int n = s.length;
  if (p <= 0) return;
  put(s, kBackspaceByte);
  if (p < n) {
    memmove(s.line + p - 1, s.line + p, static_cast<size_t>(n - p + 1));
    put_span(s, s.line + p - 1, n - p);
    put(s, ' ');
    put_repeated(s, kBackspaceByte, n - p + 1);
  } else {
    put(s, ' ');
    put(s, kBackspaceByte);
    s.line[n - 1] = '\0';
  }
  s.cursor = p - 1;
  s.length = n - 1;
}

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

/* Copies a history line into the entry's line. A text entry keeps only the
   characters it accepts: the line may hold what the program put in the
   public record. A profile entry keeps every character, as the line was
   recorded, whatever profile recorded it. */
void take_filtered(Entry& s, const char* text) {
  int size = static_cast<int>(strnlen(text, kMaxLength));
  int n = 0;
  for (int i = 0; i < size;) {
    int length = 1;
    bool keep;
    if (s.text) {
      length = accepted_text(text + i, size - i, s.utf8);
      keep = length > 0;
      if (!keep) length = 1;
    } else {
      keep = true;
    }
    if (keep) {
      memcpy(s.line + n, text + i, static_cast<size_t>(length));
      n += length;
    }
    i += length;
  }
  s.line[n] = '\0';
  s.length = n;
}

/* Replaces the line with a history line: the displayed line is wiped, the
   text of the browse step is copied in (at most a line's worth, whatever the
   public history record holds) and written, and the cursor goes to its end.
   What was typed is lost. */
void recall(Entry& s, int step) {
  put_repeated(s, kBackspaceByte, s.cursor);
  put_repeated(s, ' ', s.length);
  put_repeated(s, kBackspaceByte, s.length);
  const char* text = parcours_historique(step);
  memset(s.line, 0, sizeof s.line);
  take_filtered(s, text);
  s.cursor = s.length;
  put_span(s, s.line, s.length);
  s.changed = true;
}

/* Acts on an editing or recall key. */
void command(Entry& s, tavorin::editor::Command c) {
  using tavorin::editor::Command;
  switch (c) {
    case Command::kUp:
      recall(s, -1);
      break;
    case Command::kDown:
      recall(s, 1);
      break;
    case Command::kPageUp:
      recall(s, -9);
      break;
    case Command::kPageDown:
      recall(s, 9);
      break;
    case Command::kHome:
      put_repeated(s, kBackspaceByte, s.cursor);
      s.cursor = 0;
      break;
    case Command::kEnd:
      put_span(s, s.line + s.cursor, s.length - s.cursor);
      s.cursor = s.length;
      break;
    case Command::kLeft:
      if (s.cursor > 0) {
        --s.cursor;
        put(s, kBackspaceByte);
      }
      break;
    case Command::kRight:
      if (s.cursor < s.length) {
        put(s, s.line[s.cursor]);
        ++s.cursor;
      }
      break;
    case Command::kDelete:
      delete_at_cursor(s);
      break;
    case Command::kWordLeft:  // a text entry's only
    case Command::kWordRight:
      break;
  }
}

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

void move_to(Entry& s, int to) {
  if (to != s.cursor) s.changed = true;
  s.cursor = to;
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

/* What the key wrote goes out: as it is for the one-row editing, and also
   for an entry with its own prompt while the prompt and the line fit on one
   row before and after the key; otherwise the screen model draws them
   again. A key that wrote nothing changed nothing. */
void show(Entry& s, tavorin::editor::Screen* screen, int length_before) {
  using tavorin::editor::fits_on_one_row;
  if (s.text) {
    if (s.changed && screen != nullptr) tavorin::editor::redraw(*screen, s.line, s.length, s.cursor);
    s.changed = false;
    s.echo_length = 0;
    return;
  }
  if (s.echo_length == 0) return;
  if (screen == nullptr ||
      (fits_on_one_row(*screen, length_before) && fits_on_one_row(*screen, s.length))) {
    fwrite(s.echo, 1, static_cast<size_t>(s.echo_length), stdout);
  } else {
    tavorin::editor::redraw(*screen, s.line, s.length, s.cursor);
  }
  s.echo_length = 0;
}

/* After a change of the window's size: the terminal is asked where its
   cursor now stands, and the line drawn again at the new width from there.
   When the size changed again while the answer was awaited, the answer may
   be of the size before: the terminal is asked again, a few times at most.
   A change that came inside a key is drawn before the key acts, so that
   the key's own drawing starts from the screen as it now is. */
void follow_width(tavorin::editor::Screen& screen, const Entry& s,
                  tavorin::editor::Keyboard& keyboard) {
  using tavorin::editor::CursorReport;
  constexpr int kTries = 3;
  bool can_ask = keyboard.terminal && isatty(1) == 1 && tavorin::editor::forced_width == 0;
  CursorReport report{0, 0};
  bool answered = false;
  for (int i = 0; i < kTries; ++i) {
    answered = can_ask && tavorin::editor::ask_cursor_position(&report.row, &report.column);
    if (!tavorin::editor::take_size_change()) break;
    answered = false;
  }
  int width = tavorin::editor::terminal_width();
  if (width > 0) {
    tavorin::editor::change_width(screen, width, tavorin::editor::terminal_height(), s.line,
                                  s.length, s.cursor, answered ? &report : nullptr);
  }
}

/* After the process was stopped and continued: the entry is drawn again
   where the cursor stands, the prompt and the line at the width the window
   now has, or, without a screen model, the line from the cursor as if it
   started there, the cursor brought back to its place with BS. */
void draw_after_stop(Entry& s, tavorin::editor::Screen* screen) {
  if (screen != nullptr) {
    int width = tavorin::editor::terminal_width();
    if (width > 0) screen->width = width;
    screen->height = tavorin::editor::terminal_height();
    tavorin::editor::redraw_here(*screen, s.line, s.length, s.cursor);
  } else if (!s.text) {
    fwrite(s.line, 1, static_cast<size_t>(s.length), stdout);
    for (int i = s.cursor; i < s.length; ++i) putchar(kBackspaceByte);
  }
  fflush(stdout);
}

/* The suspend key: the cursor goes below the line, so that what the shell
   writes does not cover it, and the process stops as the terminal's key
   would have it; it is drawn again when it continues. */
void suspend_entry(Entry& s, tavorin::editor::Screen* screen) {
  if (screen != nullptr) {
    if (tavorin::editor::go_below_line(*screen, s.line, s.length)) fputs("\r\n", stdout);
  } else {
    if (!s.text) fwrite(s.line + s.cursor, 1, static_cast<size_t>(s.length - s.cursor), stdout);
    fputs("\r\n", stdout);
  }
  fflush(stdout);
  tavorin::editor::suspend();
  tavorin::editor::take_continue();
  draw_after_stop(s, screen);
}

/* One line entry (a text entry when `profile` is 0; `screen` null for the
   one-row drawing), raw from the first key to the last so that keys typed
   meanwhile reach it untouched. The line feed at the end is written with
   the usual settings back, so the entry is whole on screen. */
char* run_entry(char* target, int profile, tavorin::editor::Screen* screen) {
  using tavorin::editor::KeyKind;
  Entry s;
  memset(&s, 0, sizeof s);
  s.text = profile == 0;
  s.profile = profile;
  s.utf8 = terminal_utf8() == 1;
  tavorin::editor::Keyboard keyboard = tavorin::editor::keyboard_for_entry(screen != nullptr);
  keyboard.text = s.text;
  tavorin::editor::begin_raw_entry(screen != nullptr, true);
  for (;;) {
    tavorin::editor::Key key = tavorin::editor::read_key(keyboard);
    // A change of size that came while a key's bytes were read did not
    // interrupt the read: it is seen here, before the key draws anything.
    if (screen != nullptr && (key.kind == KeyKind::kResize || keyboard.pending_resize ||
                              tavorin::editor::take_size_change())) {
      keyboard.pending_resize = false;
      follow_width(*screen, s, keyboard);
    }
    if (key.kind == KeyKind::kEnter || key.kind == KeyKind::kEndOfInput) break;
    if (key.kind == KeyKind::kContinued || tavorin::editor::take_continue()) {
      draw_after_stop(s, screen);
    }
    int length_before = s.length;
    if (key.kind == KeyKind::kSuspend) {
      suspend_entry(s, screen);
    } else if (key.kind == KeyKind::kBackspace) {
      if (s.text) {
        erase(s, previous_boundary(s, s.cursor), s.cursor);
      } else {
        backspace(s);
      }
    } else if (key.kind == KeyKind::kCommand) {
      if (s.text) {
        text_command(s, *key.command);
      } else {
        command(s, *key.command);
      }
    } else if (key.kind == KeyKind::kControl) {
      text_control(s, key.byte);
    } else if (key.kind == KeyKind::kText) {
      insert_text(s, key.text, key.text_length);
    } else if (key.kind == KeyKind::kCharacter) {
      char c = tavorin::editor::key_character(key.byte, profile);
      if (c != 0) insert(s, c);
    }
    show(s, screen, length_before);
  }
  bool line_feed = screen == nullptr || tavorin::editor::go_below_line(*screen, s.line, s.length);
  tavorin::editor::end_raw_entry();
  if (s.text && screen == nullptr) fwrite(s.line, 1, static_cast<size_t>(s.length), stdout);
  if (line_feed) putchar('\n');
  fflush(stdout);
  if (s.length > 0) ajout_historique(s.line);
  memcpy(target, s.line, static_cast<size_t>(s.length) + 1);
  return target;
}

/* Writes the prompt through the accent hook and keeps, in `converted`, what
   putsacc wrote (it leaves it in chfunc: at most 508 bytes; the target may
   be chfunc itself). */
void write_prompt(const char* invite, char (&converted)[2 * kMaxLength + 1]) {
  putsacc(invite != nullptr ? invite : "");
  size_t size = strnlen(chfunc, sizeof converted - 1);
  memcpy(converted, chfunc, size);
  converted[size] = '\0';
}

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

char* nomajloc(char* target, int profile) {
  return run_entry(target, tavorin::editor::effective_profile(profile), nullptr);
}

/* The prompt is written by putsacc, before the terminal turns raw, so that
   its line ends get the terminal's usual processing. Without a terminal's
   width (standard output is a file or a pipe) the entry is nomajloc's. */
char* nomajloc_invite(const char* invite, char* target, int profile) {
  char converted[2 * kMaxLength + 1];
  write_prompt(invite, converted);
  int width = tavorin::editor::terminal_width();
  if (width <= 0) return nomajloc(target, profile);
  tavorin::editor::Screen screen = tavorin::editor::screen_after_prompt(converted, width);
  return run_entry(target, tavorin::editor::effective_profile(profile), &screen);
}

char* saisie_texte(const char* invite, char* cible) {
  char converted[2 * kMaxLength + 1];
  write_prompt(invite, converted);
  if (isatty(0) != 1) return read_text_line(cible);
  int width = tavorin::editor::terminal_width();
  if (width <= 0) return run_entry(cible, 0, nullptr);
  tavorin::editor::Screen screen = tavorin::editor::screen_after_prompt(converted, width);
  return run_entry(cible, 0, &screen);
}
