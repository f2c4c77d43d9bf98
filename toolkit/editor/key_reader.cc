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
//   UTF-8 (a UTF-8 terminal)     one key; the table's are given by their
//                                second byte (é C3 A9 as 0xA9, § C2 A7 as
//                                0xA6), the others, stray and ill-formed
//                                bytes have no effect
//   C2, C3 (other terminals)     a prefix, dropped: the next byte goes to
//                                the table (0xA7 after C2 as 0xA6)
//   VSUSP (Ctrl-Z, at a tty)     the suspend key, before anything else
//   end of input inside a key    ends the entry
//
// A text entry (saisie_texte) reads the same keys, except that:
//   a byte 0x20-0x7E             a character, as typed
//   a C0 control byte            a control key (Ctrl-A is 1): the editor
//                                acts on some and refuses the others
//   UTF-8, in a UTF-8 locale     the whole character, as typed; U+0080 to
//                                U+009F (C2 80 to C2 9F) and invalid or
//                                unfinished ones have no effect
//   0xA0-0xFF, in other locales  a character; 0x80-0x9F no effect
//   ESC [ 1 ; m D, ESC [ 1 ; m C a word left, right when the modifiers m
//                                hold Alt or Ctrl (3, 5, 7...); plain left,
//                                right otherwise
//   ESC O d, ESC O c             a word left, right (rxvt's Ctrl-Left, -Right)
//   ESC b, ESC f                 a word left, right (Alt-b, Alt-f)
//
// A resize (kResize) or a stop and continue (kContinued) comes between two
// keys, never inside one.
//
// Written: ESC [ 6 n, the cursor position query; its answer ESC [ row ; col R
// is taken out of the input, other bytes read meanwhile queued in order.
#include "toolkit/editor/key_reader.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include "toolkit/console/console.h"
#include "toolkit/editor/editor.h"
#include "toolkit/editor/raw_session.h"
#include "toolkit/editor/text_width.h"
#include "toolkit/unicode/unicode.h"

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

/* Whether getch returned -1 because the process was stopped and continued
   (a line entry's reading only). */
bool continued_now() {
  return errno == EINTR && feof(stdin) == 0 && ferror(stdin) == 0 && take_continue();
}

/* The next byte: the one kept back, then the queued ones, then a new one
   from getch. A change of the window's size inside a key is kept for after
   it, and so is a stop and continue. */
int next_byte(Keyboard& keyboard) {
  if (keyboard.pushed_back != kNone) {
    int b = keyboard.pushed_back;
    keyboard.pushed_back = kNone;
    return b;
  }
  for (;;) {
    errno = 0;
    int b = getch();
    if (b != kEof) return b;
    if (size_changed(keyboard)) {
      keyboard.pending_resize = true;
    } else if (continued_now()) {
      keyboard.pending_continue = true;
    } else {
      return b;
    }
  }
}

/* In a text entry, the modifiers of a cursor key (the second parameter,
   1 + a sum of Shift 1, Alt 2, Ctrl 4) make Alt or Ctrl with left and right
   a word left and right. */
Command with_modifiers(const Keyboard& keyboard, Command c, int modifiers) {
  if (!keyboard.text || modifiers < 2 || ((modifiers - 1) & 6) == 0) return c;
  if (c == Command::kLeft) return Command::kWordLeft;
  if (c == Command::kRight) return Command::kWordRight;
  return c;
}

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
    case 1: case 7: return Key::of_command(Command::kHome);
    case 4: case 8: return Key::of_command(Command::kEnd);
    case 3: return Key::of_command(Command::kDelete);
    case 5: return Key::of_command(Command::kPageUp);
    case 6: return Key::of_command(Command::kPageDown);
    default: return Key::of_kind(KeyKind::kNoEffect);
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
    return next_byte(keyboard) == kEof ? Key::of_kind(KeyKind::kEndOfInput)
                                       : Key::of_kind(KeyKind::kNoEffect);
  }
  int parameter = 0;
  int modifiers = 0;
  int parameter_index = 0;
  bool in_first_parameter = true;  // still in the digits of the first parameter
  bool intermediates = false;
  for (;; b = next_byte(keyboard)) {
    if (b == kEof) return Key::of_kind(KeyKind::kEndOfInput);
    if (b < 0x20 || b > 0x7E) {
      keyboard.pushed_back = b;
      return Key::of_kind(KeyKind::kNoEffect);
    }
    if (b >= 0x40) break;
    if (b >= 0x30 && intermediates) {  // out of order: not a sequence's byte
      keyboard.pushed_back = b;
      return Key::of_kind(KeyKind::kNoEffect);
    }
    if (b < 0x30) intermediates = true;
    if (in_first_parameter && b >= '0' && b <= '9') {
      if (parameter < 1000) parameter = parameter * 10 + (b - '0');
    } else {
      in_first_parameter = false;
      if (b == ';') {
        ++parameter_index;
      } else if (parameter_index == 1 && b >= '0' && b <= '9' && modifiers < 1000) {
        modifiers = modifiers * 10 + (b - '0');
      }
    }
  }
  if (intermediates) return Key::of_kind(KeyKind::kNoEffect);
  Command c;
  if (letter(b, &c)) return Key::of_command(with_modifiers(keyboard, c, modifiers));
  if (b == '~') return tilde(parameter);
  return Key::of_kind(KeyKind::kNoEffect);
}

/* After Escape: a control sequence, a two-byte ESC O sequence, or a command
   byte of its own. The byte after ESC O ends the sequence, unless no
   sequence can hold it (a control byte, a byte from 0x80 up): then, as in a
   control sequence, it is the next key. */
Key escape_key(Keyboard& keyboard) {
  int b = next_byte(keyboard);
  if (b == kEof) return Key::of_kind(KeyKind::kEndOfInput);
  if (b == '[') return csi_sequence(keyboard);
  Command c;
  if (b == 'O') {
    b = next_byte(keyboard);
    if (b == kEof) return Key::of_kind(KeyKind::kEndOfInput);
    if (b < 0x20 || b > 0x7E) keyboard.pushed_back = b;
    if (keyboard.text && (b == 'd' || b == 'c')) {  // rxvt's Ctrl-Left, Ctrl-Right
      return Key::of_command(b == 'd' ? Command::kWordLeft : Command::kWordRight);
    }
    return letter(b, &c) ? Key::of_command(c) : Key::of_kind(KeyKind::kNoEffect);
  }
  if (keyboard.text && (b == 'b' || b == 'f')) {  // Alt-b, Alt-f
    return Key::of_command(b == 'b' ? Command::kWordLeft : Command::kWordRight);
  }
  if (letter(b, &c)) return Key::of_command(c);
  switch (b) {
    case '5': return Key::of_command(Command::kPageUp);
    case '6': return Key::of_command(Command::kPageDown);
    case '3': return Key::of_command(Command::kDelete);
    default: return Key::of_kind(KeyKind::kNoEffect);
  }
}

/* A byte that is a key alone. `enter` is false for the byte after a prefix,
   which is never Enter. */
Key single_byte(Keyboard& keyboard, int b, bool enter) {
  if (enter && b == kCarriageReturn) return Key::of_kind(KeyKind::kEnter);
  if (enter && b == kLineFeed && !keyboard.terminal) return Key::of_kind(KeyKind::kEnter);
  if (b == kEscape) return escape_key(keyboard);
  if (b == kDel) return Key::of_kind(KeyKind::kBackspace);
  if (keyboard.text) return b < 0x20 ? Key::control(b) : Key::text_of(&b, 1);
  return Key::character(b);
}

/* The key table's byte for a two-byte character it lists, or 0. */
int table_row(int lead, int second) {
  if (lead == 0xC3 && (second == 0xA9 || second == 0xA8 || second == 0xA7 || second == 0xA0)) {
    return second;
  }
  if (lead == 0xC2 && second == 0xA7) return 0xA6;
  if (lead == 0xC2 && (second == 0xB0 || second == 0xB5)) return second;
  return 0;
}

/* A whole UTF-8 character from its lead byte. A byte that cannot continue
   it leaves the character unfinished, of no effect, and is the next key. A
   text entry keeps the character as typed, but for the C1 controls
   (U+0080 to U+009F); the other entries look up the table's few. */
Key utf8_character(Keyboard& keyboard, int lead) {
  char read[4] = {static_cast<char>(lead)};
  int length = static_cast<int>(utf8_debut(read, 1));
  if (length == 0) return Key::of_kind(KeyKind::kNoEffect);
  int bytes[4] = {lead, 0, 0, 0};
  for (int i = 1; i < length; ++i) {
    int b = next_byte(keyboard);
    if (b == kEof) return Key::of_kind(KeyKind::kEndOfInput);
    read[i] = static_cast<char>(b);
    if (utf8_debut(read, static_cast<size_t>(i + 1)) == 0) {
      keyboard.pushed_back = b;
      return Key::of_kind(KeyKind::kNoEffect);
    }
    bytes[i] = b;
  }
  if (keyboard.text) {
    bool c1_control = lead == 0xC2 && bytes[1] < 0xA0;
    return c1_control ? Key::of_kind(KeyKind::kNoEffect) : Key::text_of(bytes, length);
  }
  int r = length == 2 ? table_row(lead, bytes[1]) : 0;
  return r != 0 ? Key::character(r) : Key::of_kind(KeyKind::kNoEffect);
}

/* The prefix step of a terminal that is not known to speak UTF-8. */
Key prefixed(Keyboard& keyboard, int lead) {
  int b = next_byte(keyboard);
  if (b == kEof) return Key::of_kind(KeyKind::kEndOfInput);
  if (lead == 0xC2 && b == 0xA7) b = 0xA6;
  return single_byte(keyboard, b, false);
}

}  // namespace

Key Key::of_kind(KeyKind kind) {
  Key key;
  key.kind = kind;
  return key;
}

Key Key::of_command(Command command) {
  Key key = of_kind(KeyKind::kCommand);
  key.command = command;
  return key;
}

Key Key::character(int table_byte) {
  Key key = of_kind(KeyKind::kCharacter);
  key.byte = table_byte;
  return key;
}

Key Key::control(int byte) {
  Key key = of_kind(KeyKind::kControl);
  key.byte = byte;
  return key;
}

Key Key::text_of(const int* bytes, int length) {
  Key key = of_kind(KeyKind::kText);
  for (int i = 0; i < length; ++i) key.text[i] = static_cast<char>(bytes[i]);
  key.text_length = length;
  return key;
}

Keyboard keyboard_for_entry(bool follows_size) {
  Keyboard keyboard;
  keyboard.utf8 = terminal_utf8() == 1;
  keyboard.terminal = isatty(0) == 1;
  keyboard.pushed_back = kNone;
  keyboard.follows_size = follows_size;
  keyboard.pending_resize = false;
  return keyboard;
}

bool take_line_end_after_cr() {
  bool was = lf_after_cr;
  lf_after_cr = false;
  return was;
}

namespace {

constexpr int kAnswerWaitMs = 100;
constexpr int kAnswerMaxLength = 16;  // ESC [ 4 digits ; 4 digits R, and more

}  // namespace

/* Whether stdin's buffer holds bytes not yet read: poll cannot see them. */
bool input_buffered() { return stdin->_IO_read_ptr < stdin->_IO_read_end; }

namespace {

long long now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

/* The next byte before `deadline`, or kNone when none came in time. */
int byte_before(long long deadline) {
  while (!input_buffered()) {
    long long left = deadline - now_ms();
    if (left <= 0) return kNone;
    struct pollfd input = {};
    input.fd = 0;
    input.events = POLLIN;
    int ready = poll(&input, 1, static_cast<int>(left));
    if (ready > 0) break;
    if (ready == 0 || errno != EINTR) return kNone;
  }
  errno = 0;
  return read_input_byte();
}

/* Whether `held` (n bytes) can begin ESC [ digits ; digits R, and whether
   it is that whole, with the two numbers. */
bool answer_prefix(const int* held, int n, bool* whole, int* row, int* column) {
  *whole = false;
  int numbers[2] = {0, 0};
  int digits[2] = {0, 0};
  int field = 0;
  for (int i = 0; i < n; ++i) {
    int b = held[i];
    if (i == 0) {
      if (b != kEscape) return false;
    } else if (i == 1) {
      if (b != '[') return false;
    } else if (b >= '0' && b <= '9') {
      if (digits[field] == 4) return false;
      numbers[field] = numbers[field] * 10 + (b - '0');
      ++digits[field];
    } else if (b == ';' && field == 0 && digits[0] > 0) {
      field = 1;
    } else if (b == 'R' && field == 1 && digits[1] > 0 && i == n - 1) {
      *whole = true;
      *row = numbers[0] - 1;
      *column = numbers[1] - 1;
      return numbers[0] > 0 && numbers[1] > 0;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

/* The bytes are read one by one; those that may begin the answer are held
   until it is whole or cannot be it, and then they join the queue of keys
   (an Escape that breaks a held run may begin the answer itself). When the
   queue nears its size the asking stops: the rest of the input waits in
   the terminal, nothing is lost. End of input is left marked on stdin. */
bool ask_cursor_position(int* row, int* column) {
  fputs("\x1b[6n", stdout);
  fflush(stdout);
  long long deadline = now_ms() + kAnswerWaitMs;
  int held[kAnswerMaxLength];
  int n = 0;
  bool answered = false;
  while (!answered && queue_room() > kAnswerMaxLength) {
    int b = byte_before(deadline);
    if (b == kNone || b == kEof) break;
    held[n++] = b;
    bool whole = false;
    if (answer_prefix(held, n, &whole, row, column)) {
      answered = whole;
      if (whole) n = 0;
      continue;
    }
    int keep = b == kEscape ? n - 1 : n;
    for (int i = 0; i < keep; ++i) queue_input(held[i]);
    n = n - keep;
    if (n == 1) held[0] = kEscape;
  }
  for (int i = 0; i < n; ++i) queue_input(held[i]);
  return answered;
}

bool input_buffered();

/* What comes before the next key: a change of the window's size (for a
   reader that follows it: kept from inside the last key, noted before the
   wait, which a change cannot interrupt before it begins, or interrupting
   it), or a stop and continue (kept from inside the last key, or
   interrupting the wait); kNoEffect when neither. Otherwise the key's first
   byte, read, is kept for the key. */
KeyKind event_before_key(Keyboard& keyboard) {
  if (keyboard.pushed_back != kNone || input_queued()) return KeyKind::kNoEffect;
  if (keyboard.follows_size && (keyboard.pending_resize || take_size_change())) {
    keyboard.pending_resize = false;
    return KeyKind::kResize;
  }
  if (keyboard.pending_continue) {
    keyboard.pending_continue = false;
    return KeyKind::kContinued;
  }
  if (keyboard.follows_size && !input_buffered()) {
    fflush(stdout);  // what the last key drew, before the wait
    int ready = wait_for_input();
    if (ready == 0 && take_size_change()) return KeyKind::kResize;
    if (ready == 0 && take_continue()) return KeyKind::kContinued;
    if (ready < 0) {
      errno = EINTR;
      return KeyKind::kEndOfInput;
    }
  }
  errno = 0;
  int first = getch();
  if (first == kEof && size_changed(keyboard)) return KeyKind::kResize;
  if (first == kEof && continued_now()) return KeyKind::kContinued;
  keyboard.pushed_back = first;
  return KeyKind::kNoEffect;
}

/* The first byte decides what the key is. An LF that completes the CR LF
   line end of the line before is skipped first. */
Key read_key(Keyboard& keyboard) {
  KeyKind event = event_before_key(keyboard);
  if (event != KeyKind::kNoEffect) return Key::of_kind(event);
  int b = next_byte(keyboard);
  if (lf_after_cr && b == kLineFeed && !keyboard.terminal) b = next_byte(keyboard);
  lf_after_cr = b == kCarriageReturn && !keyboard.terminal;
  if (b == kEof) return Key::of_kind(KeyKind::kEndOfInput);
  if (keyboard.terminal && b == suspend_character()) return Key::of_kind(KeyKind::kSuspend);
  if (b < 0x80) return single_byte(keyboard, b, true);
  if (keyboard.utf8) return utf8_character(keyboard, b);
  if (keyboard.text) return b >= 0xA0 ? Key::text_of(&b, 1) : Key::of_kind(KeyKind::kNoEffect);
  if (b == 0xC2 || b == 0xC3) return prefixed(keyboard, b);
  return Key::character(b);
}

}  // namespace tavorin::editor
