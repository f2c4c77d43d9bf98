// The key reader of the line editor: the bytes of standard input read as
// whole keys (an escape sequence, a UTF-8 character, Enter), apart from what
// the editor does with them, so that any entry built on getch can share it.
#ifndef TAVORIN_TOOLKIT_EDITOR_KEY_READER_H_
#define TAVORIN_TOOLKIT_EDITOR_KEY_READER_H_

#include <optional>

namespace tavorin::editor {

// What a key is.
enum class KeyKind {
  kEndOfInput,  // End of input, or a wait a handler interrupted: the entry ends.
  kEnter,       // Enter: CR, and also LF when standard input is not a terminal.
  kBackspace,   // Backspace (DEL).
  kCommand,     // A cursor, recall or Delete key: see `command`.
  kCharacter,   // A key for the key table: see `byte`.
  kNoEffect,    // A key that does nothing: an unknown sequence, a refused character.
  kResize,      // Not a key: the window changed size (only for a reader that follows it).
  kSuspend,     // The terminal's suspend key (Ctrl-Z), at a terminal that acts on it.
  kContinued,   // Not a key: the process was stopped and has continued.
  kText,        // A text entry's character, whole, in `text`.
  kControl,     // A text entry's control byte (Ctrl-A is 1...): see `byte`.
};

// The editing and recall keys.
// A word left and right come only to a text entry (Ctrl-Left, Alt-b...).
enum class Command {
  kUp, kDown, kPageUp, kPageDown, kHome, kEnd, kLeft, kRight, kDelete, kWordLeft, kWordRight
};

// One key read: its kind and what that kind carries, built by the named
// constructors below so that no key carries what it is not.
struct Key {
  KeyKind kind = KeyKind::kNoEffect;
  // kCharacter: the byte the key table looks up (a table character of two
  // UTF-8 bytes is given by its second byte, § by 0xA6). kControl: the byte.
  int byte = 0;
  std::optional<Command> command;  // kCommand only.
  char text[4] = {};               // kText only: the character's bytes, as typed.
  int text_length = 0;

  static Key of_kind(KeyKind kind);  // a kind that carries nothing
  static Key of_command(Command command);
  static Key character(int table_byte);
  static Key control(int byte);
  static Key text_of(const int* bytes, int length);
};

// How the keys of one entry are read: whether the terminal speaks UTF-8,
// whether standard input is a terminal, a byte read too far (one that ended
// an unfinished character or sequence), to be taken as the next key, and
// whether changes of the window's size are reported, with one that came
// while a key was being read.
//
// A text entry (`text`) takes every character whole, as typed, gives the
// control bytes as kControl and knows the word keys.
struct Keyboard {
  bool utf8;
  bool terminal;
  int pushed_back;  // -2 when none.
  bool follows_size;
  bool pending_resize;
  bool text = false;
  bool pending_continue = false;  // a stop and continue inside a key
};

// The reader for an entry about to start: the charset of terminal_utf8(),
// and isatty(0). With `follows_size` (for a reading started with
// begin_raw_entry(true)) a change of the window's size is a kResize
// between two keys: one during a wait for a key ends the wait; one that came
// inside a key is left in `pending_resize` for the caller to see with the
// key (else it is a kResize after it).
Keyboard keyboard_for_entry(bool follows_size = false);

// Reads one whole key through getch. A byte that cannot belong to the
// character or sequence under way is kept in `keyboard` as the next key.
Key read_key(Keyboard& keyboard);

// Asks the terminal where its cursor stands (ESC [ 6 n) and waits at most
// 100 ms for its answer, ESC [ row ; column R, which is taken out of the
// input: every other byte read meanwhile is queued (queue_input), in order,
// for the next keys and getch calls. Returns whether the answer came, with the row and column from 0.
// For a reading in raw mode at a terminal only.
bool ask_cursor_position(int* row, int* column);

// Whether the last key read was a CR that ended a line read from a file or
// a pipe; clears the flag (the LF after it belongs to that line end).
bool take_line_end_after_cr();

}  // namespace tavorin::editor

#endif  // TAVORIN_TOOLKIT_EDITOR_KEY_READER_H_
