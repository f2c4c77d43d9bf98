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
#include "toolkit/editor/editor.h"
#include "toolkit/editor/key_reader.h"
#include "toolkit/editor/key_table.h"
#include "toolkit/editor/raw_session.h"
#include "toolkit/editor/screen.h"

namespace {

constexpr char BS = 8;
constexpr int kLongueurMax = 254;

// The most one key writes: a recall over a full line, BS and blanks over
// it and the new text (4 x 254), with room to spare.
constexpr int kEchoMax = 1100;

// One line entry in progress: the work line, its length and the cursor, and
// what the key being handled writes.
struct Saisie {
  char ligne[kLongueurMax + 1];
  int longueur;
  int curseur;
  char echo[kEchoMax];
  int taille_echo;
};

/* Adds one byte to what the key writes. */
void ecrit(Saisie& s, char c) {
  if (s.taille_echo < kEchoMax) s.echo[s.taille_echo++] = c;
}

/* Writes c `fois` times: the runs of BS and blanks of every redraw. */
void ecrit_repete(Saisie& s, char c, int fois) {
  for (int i = 0; i < fois; ++i) ecrit(s, c);
}

/* Writes `longueur` characters of the line from `debut`; nothing when the
   count is 0 or less, as at the bounds of the line. */
void ecrit_morceau(Saisie& s, const char* debut, int longueur) {
  for (int i = 0; i < longueur; ++i) ecrit(s, debut[i]);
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
    ecrit_morceau(s, s.ligne + p, n - p + 1);
    ecrit_repete(s, BS, n - p + 1);
  }
  ecrit(s, c);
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
  ecrit_morceau(s, s.ligne + p, n - 1 - p);
  ecrit(s, ' ');
  ecrit_repete(s, BS, n - p);
}

/* Removes the character before the cursor (the Backspace key), redrawing the
   tail as supprime does once the cursor has moved back one column. */
void efface_arriere(Saisie& s) {
  int p = s.curseur;
  int n = s.longueur;
  if (p <= 0) return;
  ecrit(s, BS);
  if (p < n) {
    memmove(s.ligne + p - 1, s.ligne + p, static_cast<size_t>(n - p + 1));
    ecrit_morceau(s, s.ligne + p - 1, n - p);
    ecrit(s, ' ');
    ecrit_repete(s, BS, n - p + 1);
  } else {
    ecrit(s, ' ');
    ecrit(s, BS);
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
  ecrit_repete(s, BS, s.curseur);
  ecrit_repete(s, ' ', s.longueur);
  ecrit_repete(s, BS, s.longueur);
  const char* texte = parcours_historique(pas);
  size_t longueur = strnlen(texte, kLongueurMax);
  memset(s.ligne, 0, sizeof s.ligne);
  memcpy(s.ligne, texte, longueur);
  s.longueur = static_cast<int>(longueur);
  s.curseur = s.longueur;
  ecrit_morceau(s, s.ligne, s.longueur);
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
      ecrit_repete(s, BS, s.curseur);
      s.curseur = 0;
      break;
    case Commande::kFinLigne:
      ecrit_morceau(s, s.ligne + s.curseur, s.longueur - s.curseur);
      s.curseur = s.longueur;
      break;
    case Commande::kGauche:
      if (s.curseur > 0) {
        --s.curseur;
        ecrit(s, BS);
      }
      break;
    case Commande::kDroite:
      if (s.curseur < s.longueur) {
        ecrit(s, s.ligne[s.curseur]);
        ++s.curseur;
      }
      break;
    case Commande::kSuppression:
      supprime(s);
      break;
  }
}

/* What the key wrote goes out: as it is for the one-row editing, and also
   for an entry with its own prompt while the prompt and the line fit on one
   row before and after the key; otherwise the screen model draws them
   again. A key that wrote nothing changed nothing. */
void montre(Saisie& s, tavorin::editor::Ecran* ecran, int longueur_avant) {
  using tavorin::editor::tient_sur_une_rangee;
  if (s.taille_echo == 0) return;
  if (ecran == nullptr ||
      (tient_sur_une_rangee(*ecran, longueur_avant) && tient_sur_une_rangee(*ecran, s.longueur))) {
    fwrite(s.echo, 1, static_cast<size_t>(s.taille_echo), stdout);
  } else {
    tavorin::editor::redessine(*ecran, s.ligne, s.longueur, s.curseur);
  }
  s.taille_echo = 0;
}

/* After a change of the window's size: the line drawn again at the new
   width. A change that came inside a key is drawn before the key acts, so
   that the key's own drawing starts from the screen as it now is. */
void suit_la_largeur(tavorin::editor::Ecran& ecran, const Saisie& s) {
  int largeur = tavorin::editor::largeur_terminal();
  if (largeur > 0) {
    tavorin::editor::change_de_largeur(ecran, largeur, s.ligne, s.longueur, s.curseur);
  }
}

/* One line entry, with the one-row model (`ecran` null) or the screen model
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
char* saisie(char* target, int profile, tavorin::editor::Ecran* ecran) {
  using tavorin::editor::Sorte;
  Saisie s;
  memset(&s, 0, sizeof s);
  tavorin::editor::Clavier clavier = tavorin::editor::clavier_de_saisie(ecran != nullptr);
  tavorin::editor::debut_saisie_brute(ecran != nullptr);
  for (;;) {
    tavorin::editor::Touche touche = tavorin::editor::lit_touche(clavier);
    if (ecran != nullptr && (touche.sorte == Sorte::kTaille || clavier.taille_en_attente)) {
      clavier.taille_en_attente = false;
      suit_la_largeur(*ecran, s);
    }
    if (touche.sorte == Sorte::kEntree || touche.sorte == Sorte::kFinEntree) break;
    int longueur_avant = s.longueur;
    if (touche.sorte == Sorte::kEffacement) {
      efface_arriere(s);
    } else if (touche.sorte == Sorte::kCommande) {
      commande(s, touche.commande);
    } else if (touche.sorte == Sorte::kCaractere) {
      char c = tavorin::editor::caractere_touche(touche.octet, profile);
      if (c != 0) insere(s, c);
    }
    montre(s, ecran, longueur_avant);
  }
  bool saut = ecran == nullptr || tavorin::editor::va_apres_la_ligne(*ecran, s.longueur);
  tavorin::editor::fin_saisie_brute();
  if (saut) putchar('\n');
  fflush(stdout);
  if (s.longueur > 0) ajout_historique(s.ligne);
  memcpy(target, s.ligne, static_cast<size_t>(s.longueur) + 1);
  return target;
}

}  // namespace

char* nomajloc(char* target, int profile) { return saisie(target, profile, nullptr); }

/* The prompt is written by putsacc (at most 254 of its bytes), before the
   terminal turns raw, so that its line ends get the terminal's usual
   processing; the screen model keeps what it wrote, which putsacc leaves in
   chfunc (at most 508 bytes: the target may be chfunc itself). Without a
   terminal's width (standard output is a file or a pipe) the entry is
   nomajloc's. */
char* nomajloc_invite(const char* invite, char* target, int profile) {
  char converti[2 * kLongueurMax + 1];
  putsacc(invite != nullptr ? invite : "");
  size_t taille = strnlen(chfunc, sizeof converti - 1);
  memcpy(converti, chfunc, taille);
  converti[taille] = '\0';
  int largeur = tavorin::editor::largeur_terminal();
  if (largeur <= 0) return nomajloc(target, profile);
  tavorin::editor::Ecran ecran = tavorin::editor::ecran_apres_invite(converti, largeur);
  return saisie(target, profile, &ecran);
}
