// The editor's key filter: the profile in use and the character each key
// gives, apart from the editing so that the table reads on its own.
#ifndef TAVORIN_TOOLKIT_EDITOR_KEY_TABLE_H_
#define TAVORIN_TOOLKIT_EDITOR_KEY_TABLE_H_

namespace tavorin::editor {

// The profile the editor uses for `profile`: 1 to 6 as given, anything else 1.
int effective_profile(int profile);

// The character a key gives in a profile, or 0 when the profile refuses it.
// `key` is the key reader's Key::byte: a byte typed alone, or the second
// byte of a table character of two (é is C3 A9, given as 0xA9), with §
// (C2 A7) as 0xA6. Escape and DEL are editing keys, not looked up here: they
// are refused.
char key_character(int key, int profile);

}  // namespace tavorin::editor

#endif  // TAVORIN_TOOLKIT_EDITOR_KEY_TABLE_H_
