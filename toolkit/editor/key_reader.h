// The key reader of the line editor: the bytes of standard input read as
// whole keys (an escape sequence, a UTF-8 character, Enter), apart from what
// the editor does with them, so that any entry built on getch can share it.
#ifndef TAVORIN_TOOLKIT_EDITOR_KEY_READER_H_
#define TAVORIN_TOOLKIT_EDITOR_KEY_READER_H_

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
};

// The editing and recall keys.
enum class Command { kUp, kDown, kPageUp, kPageDown, kHome, kEnd, kLeft, kRight, kDelete };

struct Key {
  KeyKind kind;
  // kCharacter: the row byte of the key table (a table character of two
  // UTF-8 bytes is given by its second byte, § by 0xA6).
  int byte;
  Command command;  // kCommand only.
};

// How the keys of one entry are read: whether the terminal speaks UTF-8,
// whether standard input is a terminal, a byte read too far (one that ended
// an unfinished character or sequence), to be taken as the next key, and
// whether changes of the window's size are reported, with one that came
// while a key was being read.
struct Keyboard {
  bool utf8;
  bool terminal;
  int pushed_back;  // -2 when none.
  bool follows_size;
  bool pending_resize;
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

}  // namespace tavorin::editor

#endif  // TAVORIN_TOOLKIT_EDITOR_KEY_READER_H_
