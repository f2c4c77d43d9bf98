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
// A refused key, a key of no effect (an unknown escape sequence, a character
// the table does not list) and an editing key with nothing to do write
// nothing. Which bytes make which key is the key reader's (key_reader.cc).
//
// nomajloc_invite writes its prompt and runs the same entry; what each key
// writes is gathered first, and written as it is while the prompt and the
// line fit on one row before and after the key. Otherwise the screen model
// (screen.cc) draws them again over as many rows as they need.
#include <stdio.h>
#include <string.h>

#include "toolkit/console/console.h"
#include "toolkit/console/toolkit_internal.h"
#include "toolkit/editor/editor.h"
#include "toolkit/editor/key_reader.h"
#include "toolkit/editor/key_table.h"
#include "toolkit/editor/raw_session.h"
#include "toolkit/editor/screen.h"

namespace {

constexpr char kBackspaceByte = 8;
constexpr int kMaxLength = tavorin::kLineBufferSize - 1;

// The most one key writes: a recall over a full line, BS and blanks over
// it and the new text (4 x 254), with room to spare.
constexpr int kMaxEcho = 1100;

// One line entry in progress: the work line, its length and the cursor, and
// what the key being handled writes.
struct Entry {
  char line[kMaxLength + 1];
  int length;
  int cursor;
  char echo[kMaxEcho];
  int echo_length;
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

/* Replaces the line with a history line: the displayed line is wiped, the
   text of the browse step is copied in (at most a line's worth, whatever the
   public history record holds) and written, and the cursor goes to its end.
   What was typed is lost; the recalled text keeps characters the current
   profile would refuse. */
void recall(Entry& s, int step) {
  put_repeated(s, kBackspaceByte, s.cursor);
  put_repeated(s, ' ', s.length);
  put_repeated(s, kBackspaceByte, s.length);
  const char* text = parcours_historique(step);
  size_t length = strnlen(text, kMaxLength);
  memset(s.line, 0, sizeof s.line);
  memcpy(s.line, text, length);
  s.length = static_cast<int>(length);
  s.cursor = s.length;
  put_span(s, s.line, s.length);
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
  }
}

/* What the key wrote goes out: as it is for the one-row editing, and also
   for an entry with its own prompt while the prompt and the line fit on one
   row before and after the key; otherwise the screen model draws them
   again. A key that wrote nothing changed nothing. */
void show(Entry& s, tavorin::editor::Screen* screen, int length_before) {
  using tavorin::editor::fits_on_one_row;
  if (s.echo_length == 0) return;
  if (screen == nullptr ||
      (fits_on_one_row(*screen, length_before) && fits_on_one_row(*screen, s.length))) {
    fwrite(s.echo, 1, static_cast<size_t>(s.echo_length), stdout);
  } else {
    tavorin::editor::redraw(*screen, s.line, s.length, s.cursor);
  }
  s.echo_length = 0;
}

/* After a change of the window's size: the line drawn again at the new
   width. A change that came inside a key is drawn before the key acts, so
   that the key's own drawing starts from the screen as it now is. */
void follow_width(tavorin::editor::Screen& screen, const Entry& s) {
  int width = tavorin::editor::terminal_width();
  if (width > 0) {
    tavorin::editor::change_width(screen, width, s.line, s.length, s.cursor);
  }
}

/* One line entry, with the one-row model (`screen` null) or the screen model
   of an entry that wrote its own prompt. Whole keys are read (key_reader.cc)
   until Enter, end of input or a wait that a signal handler without
   SA_RESTART interrupted, with the terminal raw from the first key to the
   last, so that keys typed while one is being handled reach the editor
   untouched. Backspace and the editing keys edit, a key of no effect does
   nothing, a key for the table gives the profile's character or is refused,
   and a change of the window's size has the screen drawn again at the new
   width. At the end the cursor goes after the line's last row, the terminal
   gets its usual settings back before a line feed is written and flushed, so
   that the entry is complete on the screen whatever the caller writes next,
   a non-empty line is recorded in the history, and the line is copied to
   the target. */
char* run_entry(char* target, int profile, tavorin::editor::Screen* screen) {
  using tavorin::editor::KeyKind;
  Entry s;
  memset(&s, 0, sizeof s);
  tavorin::editor::Keyboard keyboard = tavorin::editor::keyboard_for_entry(screen != nullptr);
  tavorin::editor::begin_raw_entry(screen != nullptr);
  for (;;) {
    tavorin::editor::Key key = tavorin::editor::read_key(keyboard);
    if (screen != nullptr && (key.kind == KeyKind::kResize || keyboard.pending_resize)) {
      keyboard.pending_resize = false;
      follow_width(*screen, s);
    }
    if (key.kind == KeyKind::kEnter || key.kind == KeyKind::kEndOfInput) break;
    int length_before = s.length;
    if (key.kind == KeyKind::kBackspace) {
      backspace(s);
    } else if (key.kind == KeyKind::kCommand) {
      command(s, key.command);
    } else if (key.kind == KeyKind::kCharacter) {
      char c = tavorin::editor::key_character(key.byte, profile);
      if (c != 0) insert(s, c);
    }
    show(s, screen, length_before);
  }
  bool line_feed = screen == nullptr || tavorin::editor::go_below_line(*screen, s.length);
  tavorin::editor::end_raw_entry();
  if (line_feed) putchar('\n');
  fflush(stdout);
  if (s.length > 0) ajout_historique(s.line);
  memcpy(target, s.line, static_cast<size_t>(s.length) + 1);
  return target;
}

}  // namespace

char* nomajloc(char* target, int profile) { return run_entry(target, profile, nullptr); }

/* The prompt is written by putsacc (at most 254 of its bytes), before the
   terminal turns raw, so that its line ends get the terminal's usual
   processing; the screen model keeps what it wrote, which putsacc leaves in
   chfunc (at most 508 bytes: the target may be chfunc itself). Without a
   terminal's width (standard output is a file or a pipe) the entry is
   nomajloc's. */
char* nomajloc_invite(const char* invite, char* target, int profile) {
  char converted[2 * kMaxLength + 1];
  putsacc(invite != nullptr ? invite : "");
  size_t size = strnlen(chfunc, sizeof converted - 1);
  memcpy(converted, chfunc, size);
  converted[size] = '\0';
  int width = tavorin::editor::terminal_width();
  if (width <= 0) return nomajloc(target, profile);
  tavorin::editor::Screen screen = tavorin::editor::screen_after_prompt(converted, width);
  return run_entry(target, profile, &screen);
}
