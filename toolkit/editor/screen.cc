// The screen model of an entry that writes its own prompt.
//
// The prompt's last row and the line are one stream of columns from the
// start of the prompt's row: the character at place i of the line (0-based)
// stands at column (c + i) % w of row (c + i) / w, where c is the prompt's
// width in columns and w the terminal's. The cursor is kept on the character
// at the cursor position, or just after the line when it is at the end; rows
// are counted from the prompt's row. The terminal wraps the stream itself
// as it is written, and scrolls when it reaches the bottom of the screen, so
// the rows it wrapped are marked as such for a terminal that wraps them
// again after a resize.
//
// Everything written besides the prompt and the line's characters (the
// numbers n are decimal, at least 1):
//
//   ESC [ n A       cursor up n rows (to the prompt's row; to the cursor's
//                   row from the end of the line)
//   ESC [ n B       cursor down n rows (to the line's last row, for Enter)
//   ESC [ n C       cursor forward n columns (to the cursor's column)
//   ESC [ J         erase from the cursor to the end of the screen (what a
//                   longer line left below and after the line)
//   CR (13)         to the start of the row
//   space, CR       after a line that ends at the right margin: the
//                   terminal holds its cursor on the last column until the
//                   next character, so a space takes it to the start of the
//                   next row (scrolling at the bottom of the screen), CR
//                   back over it, and ESC [ J blanks it
//
// The one-row editing (editor.cc) writes while the prompt and the line fit
// on one row with the cursor after them; it never writes on the last column,
// where terminals differ on what BS does.
#include "toolkit/editor/screen.h"

#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "toolkit/console/console.h"

namespace tavorin::editor {

int largeur_imposee = 0;

namespace {

constexpr int kLargeurParDefaut = 80;

/* The columns of a text: its bytes, or on a UTF-8 terminal its characters
   (the bytes that do not continue one). */
int colonnes(const char* texte) {
  bool utf8 = terminal_utf8() != 0;
  int n = 0;
  for (const char* p = texte; *p != '\0'; ++p) {
    if (!utf8 || (static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
  }
  return n;
}

/* A cursor move of `n` (none when n is 0 or less). */
void deplace(int n, char direction) {
  if (n > 0) printf("\x1b[%d%c", n, direction);
}

}  // namespace

/* TIOCGWINSZ on standard output; a terminal that knows no size reports 0. */
int largeur_terminal() {
  if (largeur_imposee > 0) return largeur_imposee;
  struct winsize taille;
  if (ioctl(1, TIOCGWINSZ, &taille) != 0) return 0;
  return taille.ws_col == 0 ? kLargeurParDefaut : taille.ws_col;
}

/* The prompt's row is what follows its last line end. A prompt that ends on
   the right margin leaves the terminal's cursor held on the last column:
   it is taken to the next row, so that the cursor always stands where the
   model says. */
Ecran ecran_apres_invite(const char* invite, int largeur) {
  const char* fin_de_ligne = strrchr(invite, '\n');
  const char* rangee = fin_de_ligne != nullptr ? fin_de_ligne + 1 : invite;
  int c = colonnes(rangee);
  Ecran ecran{rangee, c, largeur, c / largeur};
  if (c > 0 && c % largeur == 0) fputs(" \r", stdout);
  return ecran;
}

bool tient_sur_une_rangee(const Ecran& ecran, int longueur) {
  return ecran.colonnes_invite + longueur < ecran.largeur;
}

/* The whole stream is written again over what is there, so the screen never
   shows it blank; only then is the rest of the screen erased, which removes
   the rows and columns of a longer line drawn before. From the end of the
   line the cursor goes up to its row and, when its column differs, to the
   start of that row and forward. */
void redessine(Ecran& ecran, const char* ligne, int longueur, int curseur) {
  int w = ecran.largeur;
  deplace(ecran.rangee_curseur, 'A');
  putchar('\r');
  fputs(ecran.invite, stdout);
  fwrite(ligne, 1, static_cast<size_t>(longueur), stdout);
  int fin = ecran.colonnes_invite + longueur;
  if (fin > 0 && fin % w == 0) fputs(" \r", stdout);
  fputs("\x1b[J", stdout);
  int cible = ecran.colonnes_invite + curseur;
  deplace(fin / w - cible / w, 'A');
  if (cible % w != fin % w) {
    putchar('\r');
    deplace(cible % w, 'C');
  }
  ecran.rangee_curseur = cible / w;
}

void change_de_largeur(Ecran& ecran, int largeur, const char* ligne, int longueur, int curseur) {
  ecran.largeur = largeur;
  ecran.rangee_curseur = (ecran.colonnes_invite + curseur) / largeur;
  redessine(ecran, ligne, longueur, curseur);
}

/* The line's last row is the one after the margin when the line ends there;
   the cursor is then taken to its start, which is where the next output
   goes. */
bool va_apres_la_ligne(const Ecran& ecran, int longueur) {
  int fin = ecran.colonnes_invite + longueur;
  deplace(fin / ecran.largeur - ecran.rangee_curseur, 'B');
  if (fin == 0 || fin % ecran.largeur != 0) return true;
  putchar('\r');
  return false;
}

}  // namespace tavorin::editor
