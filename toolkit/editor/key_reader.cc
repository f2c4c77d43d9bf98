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
// keys: a wait for a key that the change interrupted gives kTaille at once,
// and inside a key (after a lone Escape) the wait goes on and kTaille comes
// after the key.
#include "toolkit/editor/key_reader.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include "toolkit/console/console.h"
#include "toolkit/editor/editor.h"
#include "toolkit/editor/raw_session.h"

namespace tavorin::editor {
namespace {

constexpr int kFin = -1;  // getch at end of input
constexpr int kAucun = -2;
constexpr int kRetourChariot = 13;
constexpr int kSautDeLigne = 10;
constexpr int kEchap = 0x1B;
constexpr int kEffacementOctet = 0x7F;

// Whether the last key read was a CR that ended a line read from a file or
// a pipe: an LF right after it is the rest of a CR LF line end. It outlives
// the entry, as the LF comes at the start of the next one.
bool lf_du_retour_chariot = false;

/* Whether getch returned -1 because the window's size changed: it was
   interrupted (no end, no error on stdin) and the change is taken here. */
bool taille_changee(const Clavier& clavier) {
  return clavier.suit_taille && errno == EINTR && feof(stdin) == 0 && ferror(stdin) == 0 &&
         prend_changement_de_taille();
}

/* The next byte: the one kept back, if any, or a new one from getch. A
   change of the window's size inside a key is kept for after it. */
int octet(Clavier& clavier) {
  if (clavier.remis != kAucun) {
    int b = clavier.remis;
    clavier.remis = kAucun;
    return b;
  }
  for (;;) {
    errno = 0;
    int b = getch();
    if (b != kFin || !taille_changee(clavier)) return b;
    clavier.taille_en_attente = true;
  }
}

Touche touche(Sorte sorte) { return Touche{sorte, 0, Commande::kHaut}; }
Touche commande(Commande c) { return Touche{Sorte::kCommande, 0, c}; }
Touche caractere(int b) { return Touche{Sorte::kCaractere, b, Commande::kHaut}; }

/* The six keys a final letter names, after ESC [, ESC O or ESC alone. */
bool lettre(int b, Commande* c) {
  switch (b) {
    case 'A': *c = Commande::kHaut; return true;
    case 'B': *c = Commande::kBas; return true;
    case 'C': *c = Commande::kDroite; return true;
    case 'D': *c = Commande::kGauche; return true;
    case 'H': *c = Commande::kDebut; return true;
    case 'F': *c = Commande::kFinLigne; return true;
    default: return false;
  }
}

/* The keys of ESC [ n ~, by their first parameter. */
Touche tilde(int parametre) {
  switch (parametre) {
    case 1: case 7: return commande(Commande::kDebut);
    case 4: case 8: return commande(Commande::kFinLigne);
    case 3: return commande(Commande::kSuppression);
    case 5: return commande(Commande::kPageHaut);
    case 6: return commande(Commande::kPageBas);
    default: return touche(Sorte::kSansEffet);
  }
}

/* A control sequence after ESC [, read to its final byte. Only the first
   parameter counts (the ones after a ';' are modifiers); a sequence with
   intermediate bytes is a key of no effect. A byte that no sequence can
   hold there (a control byte, a byte from 0x80 up, a parameter byte after
   an intermediate one) ends it unfinished, of no effect, and is kept as the
   next key: rxvt's ESC [ 3 $ does not swallow the digit typed after it. */
Touche sequence_csi(Clavier& clavier) {
  int b = octet(clavier);
  if (b == '[') {  // ESC [ [ A to ESC [ [ E, the Linux console's F1 to F5
    return octet(clavier) == kFin ? touche(Sorte::kFinEntree) : touche(Sorte::kSansEffet);
  }
  int parametre = 0;
  bool premier_parametre = true;  // still in the digits of the first parameter
  bool intermediaires = false;
  for (;; b = octet(clavier)) {
    if (b == kFin) return touche(Sorte::kFinEntree);
    if (b < 0x20 || b > 0x7E) {
      clavier.remis = b;
      return touche(Sorte::kSansEffet);
    }
    if (b >= 0x40) break;
    if (b >= 0x30 && intermediaires) {  // out of order: not a sequence's byte
      clavier.remis = b;
      return touche(Sorte::kSansEffet);
    }
    if (b < 0x30) intermediaires = true;
    if (premier_parametre && b >= '0' && b <= '9') {
      if (parametre < 1000) parametre = parametre * 10 + (b - '0');
    } else {
      premier_parametre = false;
    }
  }
  if (intermediaires) return touche(Sorte::kSansEffet);
  Commande c;
  if (lettre(b, &c)) return commande(c);
  if (b == '~') return tilde(parametre);
  return touche(Sorte::kSansEffet);
}

/* After Escape: a control sequence, a two-byte ESC O sequence, or a command
   byte of its own. The byte after ESC O ends the sequence, unless no
   sequence can hold it (a control byte, a byte from 0x80 up): then, as in a
   control sequence, it is the next key. */
Touche echappement(Clavier& clavier) {
  int b = octet(clavier);
  if (b == kFin) return touche(Sorte::kFinEntree);
  if (b == '[') return sequence_csi(clavier);
  Commande c;
  if (b == 'O') {
    b = octet(clavier);
    if (b == kFin) return touche(Sorte::kFinEntree);
    if (b < 0x20 || b > 0x7E) clavier.remis = b;
    return lettre(b, &c) ? commande(c) : touche(Sorte::kSansEffet);
  }
  if (lettre(b, &c)) return commande(c);
  switch (b) {
    case '5': return commande(Commande::kPageHaut);
    case '6': return commande(Commande::kPageBas);
    case '3': return commande(Commande::kSuppression);
    default: return touche(Sorte::kSansEffet);
  }
}

/* A byte that is a key alone. `enter` is false for the byte after a prefix,
   which is never Enter. */
Touche octet_seul(Clavier& clavier, int b, bool enter) {
  if (enter && b == kRetourChariot) return touche(Sorte::kEntree);
  if (enter && b == kSautDeLigne && !clavier.terminal) return touche(Sorte::kEntree);
  if (b == kEchap) return echappement(clavier);
  if (b == kEffacementOctet) return touche(Sorte::kEffacement);
  return caractere(b);
}

/* The range of the byte after a UTF-8 lead byte (no overlong form, no
   surrogate, nothing past U+10FFFF), and the number of bytes in all; 0 for
   a byte that cannot start a character. */
int longueur_utf8(int lead, int* bas, int* haut) {
  *bas = 0x80;
  *haut = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead == 0xE0) *bas = 0xA0;
  if (lead == 0xED) *haut = 0x9F;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead == 0xF0) *bas = 0x90;
  if (lead == 0xF4) *haut = 0x8F;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

/* The row byte of a two-byte character the table lists, or 0. */
int rangee(int lead, int second) {
  if (lead == 0xC3 && (second == 0xA9 || second == 0xA8 || second == 0xA7 || second == 0xA0)) {
    return second;
  }
  if (lead == 0xC2 && second == 0xA7) return 0xA6;
  if (lead == 0xC2 && (second == 0xB0 || second == 0xB5)) return second;
  return 0;
}

/* A whole UTF-8 character from its lead byte. A byte that cannot continue
   it leaves the character unfinished, of no effect, and is the next key. */
Touche caractere_utf8(Clavier& clavier, int lead) {
  int bas;
  int haut;
  int longueur = longueur_utf8(lead, &bas, &haut);
  if (longueur == 0) return touche(Sorte::kSansEffet);
  int second = 0;
  for (int i = 1; i < longueur; ++i) {
    int b = octet(clavier);
    if (b == kFin) return touche(Sorte::kFinEntree);
    if (b < bas || b > haut) {
      clavier.remis = b;
      return touche(Sorte::kSansEffet);
    }
    if (i == 1) second = b;
    bas = 0x80;
    haut = 0xBF;
  }
  int r = longueur == 2 ? rangee(lead, second) : 0;
  return r != 0 ? caractere(r) : touche(Sorte::kSansEffet);
}

/* The prefix step of a terminal that is not known to speak UTF-8. */
Touche prefixe(Clavier& clavier, int lead) {
  int b = octet(clavier);
  if (b == kFin) return touche(Sorte::kFinEntree);
  if (lead == 0xC2 && b == 0xA7) b = 0xA6;
  return octet_seul(clavier, b, false);
}

}  // namespace

Clavier clavier_de_saisie(bool suit_taille) {
  return Clavier{terminal_utf8() == 1, isatty(0) == 1, kAucun, suit_taille, false};
}

/* For a reader that follows the window's size: whether the size changed
   before the next key (kept from inside the last key, noted before the wait,
   which a change cannot interrupt before it begins, or interrupting it).
   Otherwise the key's first byte, read, is kept for the key. */
bool taille_avant_la_touche(Clavier& clavier) {
  if (!clavier.suit_taille || clavier.remis != kAucun) return false;
  if (clavier.taille_en_attente || prend_changement_de_taille()) {
    clavier.taille_en_attente = false;
    return true;
  }
  errno = 0;
  int premier = getch();
  if (premier == kFin && taille_changee(clavier)) return true;
  clavier.remis = premier;
  return false;
}

/* The first byte decides what the key is. An LF that completes the CR LF
   line end of the line before is skipped first. */
Touche lit_touche(Clavier& clavier) {
  if (taille_avant_la_touche(clavier)) return touche(Sorte::kTaille);
  int b = octet(clavier);
  if (lf_du_retour_chariot && b == kSautDeLigne && !clavier.terminal) b = octet(clavier);
  lf_du_retour_chariot = b == kRetourChariot && !clavier.terminal;
  if (b == kFin) return touche(Sorte::kFinEntree);
  if (b < 0x80) return octet_seul(clavier, b, true);
  if (clavier.utf8) return caractere_utf8(clavier, b);
  if (b == 0xC2 || b == 0xC3) return prefixe(clavier, b);
  return caractere(b);
}

}  // namespace tavorin::editor
