// The key reader of the line editor: the bytes of standard input read as
// whole keys (an escape sequence, a UTF-8 character, Enter), apart from what
// the editor does with them, so that any entry built on getch can share it.
#ifndef TAVORIN_TOOLKIT_EDITOR_KEY_READER_H_
#define TAVORIN_TOOLKIT_EDITOR_KEY_READER_H_

namespace tavorin::editor {

// What a key is.
enum class Sorte {
  kFinEntree,   // End of input, or a wait a handler interrupted: the entry ends.
  kEntree,      // Enter: CR, and also LF when standard input is not a terminal.
  kEffacement,  // Backspace (DEL).
  kCommande,    // A cursor, recall or Delete key: see `commande`.
  kCaractere,   // A key for the key table: see `octet`.
  kSansEffet,   // A key that does nothing: an unknown sequence, a refused character.
  kTaille,      // Not a key: the window changed size (only for a reader that follows it).
};

// The editing and recall keys.
enum class Commande { kHaut, kBas, kPageHaut, kPageBas, kDebut, kFinLigne, kGauche, kDroite,
                      kSuppression };

struct Touche {
  Sorte sorte;
  // kCaractere: the row byte of the key table (a table character of two
  // UTF-8 bytes is given by its second byte, § by 0xA6).
  int octet;
  Commande commande;  // kCommande only.
};

// How the keys of one entry are read: whether the terminal speaks UTF-8,
// whether standard input is a terminal, a byte read too far (one that ended
// an unfinished character or sequence), to be taken as the next key, and
// whether changes of the window's size are reported, with one that came
// while a key was being read.
struct Clavier {
  bool utf8;
  bool terminal;
  int remis;  // -2 when none.
  bool suit_taille;
  bool taille_en_attente;
};

// The reader for an entry about to start: the charset of terminal_utf8(),
// and isatty(0). With `suit_taille` (for a reading started with
// debut_saisie_brute(true)) a change of the window's size is a kTaille
// between two keys: one during a wait for a key ends the wait; one that came
// inside a key is left in `taille_en_attente` for the caller to see with the
// key (else it is a kTaille after it).
Clavier clavier_de_saisie(bool suit_taille = false);

// Reads one whole key through getch. A byte that cannot belong to the
// character or sequence under way is kept in `clavier` as the next key.
Touche lit_touche(Clavier& clavier);

}  // namespace tavorin::editor

#endif  // TAVORIN_TOOLKIT_EDITOR_KEY_READER_H_
