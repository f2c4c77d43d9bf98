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
#include <stdio.h>
#include <string.h>

#include "toolkit/editor/editor.h"
#include "toolkit/editor/key_reader.h"
#include "toolkit/editor/key_table.h"
#include "toolkit/editor/raw_session.h"

namespace {

constexpr char BS = 8;
constexpr int kLongueurMax = 254;

// One line entry in progress: the work line, its length and the cursor.
struct Saisie {
  char ligne[kLongueurMax + 1];
  int longueur;
  int curseur;
};

/* Writes c `fois` times: the runs of BS and blanks of every redraw. */
void ecrit_repete(char c, int fois) {
  for (int i = 0; i < fois; ++i) putchar(c);
}

/* Writes `longueur` characters of the line from `debut`; nothing when the
   count is 0 or less, as at the bounds of the line. */
void ecrit_morceau(const char* debut, int longueur) {
  if (longueur > 0) fwrite(debut, 1, static_cast<size_t>(longueur), stdout);
}

/* Inserts an accepted character at the cursor. In the middle of the line the
   tail is redrawn one column to the right first, from the character under
   the cursor, and the cursor brought back, so that c then lands in place. A
   full line refuses the character, as a refused key: nothing is written. */
void insere(Saisie& s, char c) {
  if (s.longueur >= kLongueurMax) return;
  int p = s.curseur;
  int n = s.longueur;
  if (p < n) {
    memmove(s.ligne + p + 1, s.ligne + p, static_cast<size_t>(n - p + 1));
    ecrit_morceau(s.ligne + p, n - p + 1);
    ecrit_repete(BS, n - p + 1);
  }
  putchar(c);
  s.ligne[p] = c;
  ++s.curseur;
  ++s.longueur;
}

/* Removes the character under the cursor (the Delete key). The tail is drawn
   again one column to the left, a space blanks the old last column, and the
   cursor goes back to where it was. */
void supprime(Saisie& s) {
  int p = s.curseur;
  int n = s.longueur;
  if (p >= n) return;
  memmove(s.ligne + p, s.ligne + p + 1, static_cast<size_t>(n - p));
  s.longueur = n - 1;
  ecrit_morceau(s.ligne + p, n - 1 - p);
  putchar(' ');
  ecrit_repete(BS, n - p);
}

/* Removes the character before the cursor (the Backspace key), redrawing the
   tail as supprime does once the cursor has moved back one column. */
void efface_arriere(Saisie& s) {
  int p = s.curseur;
  int n = s.longueur;
  if (p <= 0) return;
  putchar(BS);
  if (p < n) {
    memmove(s.ligne + p - 1, s.ligne + p, static_cast<size_t>(n - p + 1));
    ecrit_morceau(s.ligne + p - 1, n - p);
    putchar(' ');
    ecrit_repete(BS, n - p + 1);
  } else {
    putchar(' ');
    putchar(BS);
    s.ligne[n - 1] = '\0';
  }
  s.curseur = p - 1;
  s.longueur = n - 1;
}

/* Replaces the line with a history line: the displayed line is wiped, the
   text of the browse step is copied in (at most a line's worth, whatever the
   public history record holds) and written, and the cursor goes to its end.
   What was typed is lost; the recalled text keeps characters the current
   profile would refuse. */
void rappelle(Saisie& s, int pas) {
  ecrit_repete(BS, s.curseur);
  ecrit_repete(' ', s.longueur);
  ecrit_repete(BS, s.longueur);
  const char* texte = parcours_historique(pas);
  size_t longueur = strnlen(texte, kLongueurMax);
  memset(s.ligne, 0, sizeof s.ligne);
  memcpy(s.ligne, texte, longueur);
  s.longueur = static_cast<int>(longueur);
  s.curseur = s.longueur;
  ecrit_morceau(s.ligne, s.longueur);
}

/* Acts on an editing or recall key. */
void commande(Saisie& s, tavorin::editor::Commande c) {
  using tavorin::editor::Commande;
  switch (c) {
    case Commande::kHaut:
      rappelle(s, -1);
      break;
    case Commande::kBas:
      rappelle(s, 1);
      break;
    case Commande::kPageHaut:
      rappelle(s, -9);
      break;
    case Commande::kPageBas:
      rappelle(s, 9);
      break;
    case Commande::kDebut:
      ecrit_repete(BS, s.curseur);
      s.curseur = 0;
      break;
    case Commande::kFinLigne:
      ecrit_morceau(s.ligne + s.curseur, s.longueur - s.curseur);
      s.curseur = s.longueur;
      break;
    case Commande::kGauche:
      if (s.curseur > 0) {
        --s.curseur;
        putchar(BS);
      }
      break;
    case Commande::kDroite:
      if (s.curseur < s.longueur) {
        putchar(s.ligne[s.curseur]);
        ++s.curseur;
      }
      break;
    case Commande::kSuppression:
      supprime(s);
      break;
  }
}

}  // namespace

/* The main loop: whole keys are read (key_reader.cc) until Enter, end of
   input or a wait that a signal handler without SA_RESTART interrupted,
   with the terminal raw from the first key to the last, so that keys typed
   while one is being handled reach the editor untouched. Backspace and the
   editing keys edit, a key of no effect does nothing, and a key for the
   table gives the profile's character or is refused. At the end the
   terminal gets its usual settings back before a line feed is written and
   flushed, so that the entry is complete on the screen whatever the caller
   writes next, a non-empty line is recorded in the history, and the line
   is copied to the target. */
char* nomajloc(char* target, int profile) {
  using tavorin::editor::Sorte;
  Saisie s;
  memset(&s, 0, sizeof s);
  tavorin::editor::Clavier clavier = tavorin::editor::clavier_de_saisie();
  tavorin::editor::debut_saisie_brute();
  for (;;) {
    tavorin::editor::Touche touche = tavorin::editor::lit_touche(clavier);
    if (touche.sorte == Sorte::kEntree || touche.sorte == Sorte::kFinEntree) break;
    if (touche.sorte == Sorte::kEffacement) {
      efface_arriere(s);
    } else if (touche.sorte == Sorte::kCommande) {
      commande(s, touche.commande);
    } else if (touche.sorte == Sorte::kCaractere) {
      char c = tavorin::editor::caractere_touche(touche.octet, profile);
      if (c != 0) insere(s, c);
    }
  }
  tavorin::editor::fin_saisie_brute();
  putchar('\n');
  fflush(stdout);
  if (s.longueur > 0) ajout_historique(s.ligne);
  memcpy(target, s.ligne, static_cast<size_t>(s.longueur) + 1);
  return target;
}
