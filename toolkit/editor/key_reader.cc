// The key reader: bytes of standard input gathered into whole keys.
//
// The keys, as terminals send them:
//
//   CR (13)                      Enter
//   LF (10)                      Enter when standard input is not a terminal
//                                (a file, a pipe); an LF right after the CR
//                                that ended a line belongs to that line end.
//                                At a terminal, a key for the table (refused).
//   DEL (0x7F)                   Backspace
//   ESC [ params inter final     a control sequence: parameter bytes
//                                0x30-0x3F, intermediate bytes 0x20-0x2F, one
//                                final byte 0x40-0x7E, read whole:
//     final A B C D              up, down, right, left (any parameters, so
//                                Ctrl-Left ESC [ 1 ; 5 D is left)
//     final H F                  Home, End (ESC [ H, ESC [ 1 ; 2 F ...)
//     ESC [ 1 ~, ESC [ 7 ~       Home (tmux, screen, the Linux console; rxvt)
//     ESC [ 4 ~, ESC [ 8 ~       End
//     ESC [ 3 ~                  Delete
//     ESC [ 5 ~, ESC [ 6 ~       page up, page down
//                                (a ~ key with modifiers, ESC [ 3 ; 5 ~, is
//                                the same key)
//     ESC [ [ x                  the Linux console's F1 to F5: no effect
//     any other                  no effect (F1 to F12, Insert, unknown)
//     unfinished                 a byte no sequence can hold there (a
//                                control byte, a byte from 0x80 up, a
//                                parameter byte after an intermediate) ends
//                                it, of no effect, and is the next key
//   ESC O x                      two bytes: x A B C D H F as after ESC [,
//                                any other x no effect (F1 to F4); a
//                                control byte or a byte from 0x80 up is not
//                                an x: it ends the sequence unfinished and
//                                is the next key
//   ESC x, any other x           x is the command byte: A B C D H F as
//                                above, 5 and 6 page up and down, 3 Delete,
//                                any other x nothing (a lone Escape takes
//                                the next key typed as its command byte)
//
// A byte from 0x80 up, on a UTF-8 terminal: a lead byte and its continuation
// bytes are one key. é è ç à (C3 A9, C3 A8, C3 A7, C3 A0), § (C2 A7), °
// (C2 B0) and µ (C2 B5) are keys of the table, by their second byte (§ as
// 0xA6, apart from ç); every other character, a stray continuation byte and
// an invalid or unfinished character have no effect. On any other terminal
// the program cannot know what the bytes mean: 0xC2 and 0xC3 are prefixes,
// dropped, and the byte after one goes to the table as it is (0xA7 after
// 0xC2 as 0xA6), even 13; every other byte goes to the table.
//
// End of input inside a key ends the entry.
//
// A reader that follows the window's size reports a change of it between two
// keys: a wait for a key that the change interrupted gives kResize at once,
// and inside a key (after a lone Escape) the wait goes on and kResize comes
// after the key.
#include "toolkit/editor/key_reader.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include "toolkit/console/console.h"
#include "toolkit/console/toolkit_internal.h"
#include "toolkit/editor/editor.h"
#include "toolkit/editor/raw_session.h"

namespace tavorin::editor {
namespace {

constexpr int kEof = -1;  // getch at end of input
constexpr int kNone = -2;
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr int kEscape = 0x1B;
constexpr int kDel = 0x7F;

// Whether the last key read was a CR that ended a line read from a file or
// a pipe: an LF right after it is the rest of a CR LF line end. It outlives
// the entry, as the LF comes at the start of the next one.
bool lf_after_cr = false;

/* Whether getch returned -1 because the window's size changed: it was
   interrupted (no end, no error on stdin) and the change is taken here. */
bool size_changed(const Keyboard& keyboard) {
  return keyboard.follows_size && errno == EINTR && feof(stdin) == 0 && ferror(stdin) == 0 &&
         take_size_change();
}

/* The next byte: the one kept back, if any, or a new one from getch. A
   change of the window's size inside a key is kept for after it. */
int next_byte(Keyboard& keyboard) {
  if (keyboard.pushed_back != kNone) {
    int b = keyboard.pushed_back;
    keyboard.pushed_back = kNone;
    return b;
  }
  for (;;) {
    errno = 0;
    int b = getch();
    if (b != kEof || !size_changed(keyboard)) return b;
    keyboard.pending_resize = true;
  }
}

Key plain_key(KeyKind kind) { return Key{kind, 0, Command::kUp}; }
Key command_key(Command c) { return Key{KeyKind::kCommand, 0, c}; }
Key character_key(int b) { return Key{KeyKind::kCharacter, b, Command::kUp}; }

/* The six keys a final letter names, after ESC [, ESC O or ESC alone. */
bool letter(int b, Command* c) {
  switch (b) {
    case 'A': *c = Command::kUp; return true;
    case 'B': *c = Command::kDown; return true;
    case 'C': *c = Command::kRight; return true;
    case 'D': *c = Command::kLeft; return true;
    case 'H': *c = Command::kHome; return true;
    case 'F': *c = Command::kEnd; return true;
    default: return false;
  }
}

/* The keys of ESC [ n ~, by their first parameter. */
Key tilde(int parameter) {
  switch (parameter) {
    case 1: case 7: return command_key(Command::kHome);
    case 4: case 8: return command_key(Command::kEnd);
    case 3: return command_key(Command::kDelete);
    case 5: return command_key(Command::kPageUp);
    case 6: return command_key(Command::kPageDown);
    default: return plain_key(KeyKind::kNoEffect);
  }
}

/* A control sequence after ESC [, read to its final byte. Only the first
   parameter counts (the ones after a ';' are modifiers); a sequence with
   intermediate bytes is a key of no effect. A byte that no sequence can
   hold there (a control byte, a byte from 0x80 up, a parameter byte after
   an intermediate one) ends it unfinished, of no effect, and is kept as the
   next key: rxvt's ESC [ 3 $ does not swallow the digit typed after it. */
Key csi_sequence(Keyboard& keyboard) {
  int b = next_byte(keyboard);
  if (b == '[') {  // ESC [ [ A to ESC [ [ E, the Linux console's F1 to F5
    return next_byte(keyboard) == kEof ? plain_key(KeyKind::kEndOfInput)
                                       : plain_key(KeyKind::kNoEffect);
  }
  int parameter = 0;
  bool in_first_parameter = true;  // still in the digits of the first parameter
  bool intermediates = false;
  for (;; b = next_byte(keyboard)) {
    if (b == kEof) return plain_key(KeyKind::kEndOfInput);
    if (b < 0x20 || b > 0x7E) {
      keyboard.pushed_back = b;
      return plain_key(KeyKind::kNoEffect);
    }
    if (b >= 0x40) break;
    if (b >= 0x30 && intermediates) {  // out of order: not a sequence's byte
      keyboard.pushed_back = b;
      return plain_key(KeyKind::kNoEffect);
    }
    if (b < 0x30) intermediates = true;
    if (in_first_parameter && b >= '0' && b <= '9') {
      if (parameter < 1000) parameter = parameter * 10 + (b - '0');
    } else {
      in_first_parameter = false;
    }
  }
  if (intermediates) return plain_key(KeyKind::kNoEffect);
  Command c;
  if (letter(b, &c)) return command_key(c);
  if (b == '~') return tilde(parameter);
  return plain_key(KeyKind::kNoEffect);
}

/* After Escape: a control sequence, a two-byte ESC O sequence, or a command
   byte of its own. The byte after ESC O ends the sequence, unless no
   sequence can hold it (a control byte, a byte from 0x80 up): then, as in a
   control sequence, it is the next key. */
Key escape_key(Keyboard& keyboard) {
  int b = next_byte(keyboard);
  if (b == kEof) return plain_key(KeyKind::kEndOfInput);
  if (b == '[') return csi_sequence(keyboard);
  Command c;
  if (b == 'O') {
    b = next_byte(keyboard);
    if (b == kEof) return plain_key(KeyKind::kEndOfInput);
    if (b < 0x20 || b > 0x7E) keyboard.pushed_back = b;
    return letter(b, &c) ? command_key(c) : plain_key(KeyKind::kNoEffect);
  }
  if (letter(b, &c)) return command_key(c);
  switch (b) {
    case '5': return command_key(Command::kPageUp);
    case '6': return command_key(Command::kPageDown);
    case '3': return command_key(Command::kDelete);
    default: return plain_key(KeyKind::kNoEffect);
  }
}

/* A byte that is a key alone. `enter` is false for the byte after a prefix,
   which is never Enter. */
Key single_byte(Keyboard& keyboard, int b, bool enter) {
  if (enter && b == kCarriageReturn) return plain_key(KeyKind::kEnter);
  if (enter && b == kLineFeed && !keyboard.terminal) return plain_key(KeyKind::kEnter);
  if (b == kEscape) return escape_key(keyboard);
  if (b == kDel) return plain_key(KeyKind::kBackspace);
  return character_key(b);
}

/* The row byte of a two-byte character the table lists, or 0. */
int table_row(int lead, int second) {
  if (lead == 0xC3 && (second == 0xA9 || second == 0xA8 || second == 0xA7 || second == 0xA0)) {
    return second;
  }
  if (lead == 0xC2 && second == 0xA7) return 0xA6;
  if (lead == 0xC2 && (second == 0xB0 || second == 0xB5)) return second;
  return 0;
}

/* A whole UTF-8 character from its lead byte. A byte that cannot continue
   it leaves the character unfinished, of no effect, and is the next key. */
Key utf8_character(Keyboard& keyboard, int lead) {
  // Only bytes from 0x80 up come here: a length of 1 (ASCII) never does.
  Utf8Lead form = utf8_lead(static_cast<unsigned char>(lead));
  int length = static_cast<int>(form.length);
  if (length == 0) return plain_key(KeyKind::kNoEffect);
  int low = form.low;
  int high = form.high;
  int second = 0;
  for (int i = 1; i < length; ++i) {
    int b = next_byte(keyboard);
    if (b == kEof) return plain_key(KeyKind::kEndOfInput);
    if (b < low || b > high) {
      keyboard.pushed_back = b;
      return plain_key(KeyKind::kNoEffect);
    }
    if (i == 1) second = b;
    low = 0x80;
    high = 0xBF;
  }
  int r = length == 2 ? table_row(lead, second) : 0;
  return r != 0 ? character_key(r) : plain_key(KeyKind::kNoEffect);
}

/* The prefix step of a terminal that is not known to speak UTF-8. */
Key prefixed(Keyboard& keyboard, int lead) {
  int b = next_byte(keyboard);
  if (b == kEof) return plain_key(KeyKind::kEndOfInput);
  if (lead == 0xC2 && b == 0xA7) b = 0xA6;
  return single_byte(keyboard, b, false);
}

}  // namespace

Keyboard keyboard_for_entry(bool follows_size) {
  return Keyboard{terminal_utf8() == 1, isatty(0) == 1, kNone, follows_size, false};
}

/* For a reader that follows the window's size: whether the size changed
   before the next key (kept from inside the last key, noted before the wait,
   which a change cannot interrupt before it begins, or interrupting it).
   Otherwise the key's first byte, read, is kept for the key. */
bool resize_before_key(Keyboard& keyboard) {
  if (!keyboard.follows_size || keyboard.pushed_back != kNone) return false;
  if (keyboard.pending_resize || take_size_change()) {
    keyboard.pending_resize = false;
    return true;
  }
  errno = 0;
  int first = getch();
  if (first == kEof && size_changed(keyboard)) return true;
  keyboard.pushed_back = first;
  return false;
}

/* The first byte decides what the key is. An LF that completes the CR LF
   line end of the line before is skipped first. */
Key read_key(Keyboard& keyboard) {
  if (resize_before_key(keyboard)) return plain_key(KeyKind::kResize);
  int b = next_byte(keyboard);
  if (lf_after_cr && b == kLineFeed && !keyboard.terminal) b = next_byte(keyboard);
  lf_after_cr = b == kCarriageReturn && !keyboard.terminal;
  if (b == kEof) return plain_key(KeyKind::kEndOfInput);
  if (b < 0x80) return single_byte(keyboard, b, true);
  if (keyboard.utf8) return utf8_character(keyboard, b);
  if (b == 0xC2 || b == 0xC3) return prefixed(keyboard, b);
  return character_key(b);
}

}  // namespace tavorin::editor
