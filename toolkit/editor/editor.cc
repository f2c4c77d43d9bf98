// The line editor: one line entry, key by key, with its own echo. The key
// loop, recall, Ctrl-Z and the drawing serve every entry; how a text entry
// (saisie_texte) edits its line is text_entry.cc's.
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
// while prompt and line fit on one row, else screen.cc redraws them. A text
// entry writes none of them: screen.cc draws it after each key that changed
// it, or, at a terminal of unknown width, its line is written once, before
// the line feed of Enter or end of input.
//
// Suspend: CR LF below the line before the stop (nomajloc: the rest of the
// line first); on continuing, the entry drawn again (nomajloc: the line
// from the cursor, then BS back to it).
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "toolkit/console/console.h"
#include "toolkit/editor/editor.h"
#include "toolkit/editor/entry.h"
#include "toolkit/editor/key_reader.h"
#include "toolkit/editor/key_table.h"
#include "toolkit/editor/raw_session.h"
#include "toolkit/editor/screen.h"
#include "toolkit/editor/test_seams.h"

namespace tavorin::editor {
namespace {

constexpr char kBackspaceByte = 8;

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

}  // namespace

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

namespace {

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

}  // namespace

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
        text_backspace(s);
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

}  // namespace tavorin::editor

char* nomajloc(char* target, int profile) {
  return tavorin::editor::run_entry(target, tavorin::editor::effective_profile(profile), nullptr);
}

/* The prompt is written by putsacc, before the terminal turns raw, so that
   its line ends get the terminal's usual processing. Without a terminal's
   width (standard output is a file or a pipe) the entry is nomajloc's. */
char* nomajloc_invite(const char* invite, char* target, int profile) {
  char converted[2 * tavorin::editor::kMaxLength + 1];
  tavorin::editor::write_prompt(invite, converted);
  int width = tavorin::editor::terminal_width();
  if (width <= 0) return nomajloc(target, profile);
  tavorin::editor::Screen screen = tavorin::editor::screen_after_prompt(converted, width);
  return tavorin::editor::run_entry(target, tavorin::editor::effective_profile(profile), &screen);
}
