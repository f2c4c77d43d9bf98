/* A C program outside the Tavorin tree that links the installed toolkit with
   the C compiler: it calls one routine of each subsystem and the calls that
   report instead of ending the process, reads the globals, prints what each
   returned and exits 0 when every answer is the expected one. */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "toolkit/calc/calc.h"
#include "toolkit/console/console.h"
#include "toolkit/editor/editor.h"
#include "toolkit/listing/listing.h"
#include "toolkit/windows/shell.h"

/* Counts the files listing_parcours gives. */
static int count_file(const char* path, void* count) {
  (void)path;
  ++*(int*)count;
  return 0;
}

int main(int argc, char** argv) {
  int failures = 0;
  char number[11];
  int positions[INDEX_CH_MAX];
  const char* recalled;
  float value;
  double exact;
  int column;
  FILE* stream;
  char drive[2];
  static Historique own;
  char* (*text_entry)(const char*, char*) = saisie_texte;

  inttochar(-42, number);
  printf("console: inttochar(-42) = %s\n", number);
  failures += strcmp(number, "-42") != 0;
  failures += index_ch("a:b:c", ":", positions) != 2 || positions[1] != 3;

  init_historique_saisie();
  ajout_historique("2d6");
  recalled = parcours_historique(-1);
  printf("editor: recalled %s, write index %d\n", recalled, historique.index_ecriture);
  failures += strcmp(recalled, "2d6") != 0 || historique.index_ecriture != 1;
  /* A history of the program's own, and the text entry (linked, not run). */
  failures += historique_choisit(&own) != &historique || historique_choisit(NULL) != &own;
  failures += historique_charge(&own, "absent/historique") != -1 || errno != ENOENT;
  failures += historique_enregistre(&own, "absent/historique") != -1 || errno != ENOENT;
  failures += text_entry == NULL;

  value = interpret_calc("1+2*3");
  printf("calc: 1+2*3 = %g\n", (double)value);
  failures += value != 7.0f;

  /* The reporting calls: a status instead of a message, a pause or an exit. */
  failures += calc_evalue("12345678", &value, &column) != CALC_OK || value != 12345678.0f;
  failures += calc_evalue("2*(3+)", &value, &column) != CALC_STATUT_OPERANDE || column != 5;
  printf("calc: 2*(3+) fails at column %d\n", column);
  failures += calc_calcule("2*(3+4)-1", &exact, &column) != CALC_OK || exact != 13.0;
  failures += calc_calcule("2(3)", &exact, &column) != CALC_STATUT_OPERATEUR || column != 2 ||
              calc_message(CALC_STATUT_OPERATEUR)[0] == '\0';
  stream = ouvre_fichier_statut("absent\\fichier.txt", "r");
  printf("console: absent\\fichier.txt %s\n", stream == NULL && errno == ENOENT ? "ENOENT" : "?");
  failures += stream != NULL || errno != ENOENT;
  failures += listing_doss_statut("absent", stdout, 1, "") != -1 || errno != ENOENT;

  /* The listing of the directory given as first argument, its .txt files. */
  if (argc > 1) {
    printf("listing:\n");
    listing_doss(argv[1], stdout, 1, "*.txt");
    failures += listing_doss_statut(argv[1], stdout, 0, "*.txt") != 0;
  }

  /* The output helpers: a formatted text through the hook, a name shown
     with its controls in caret notation. */
  failures += printfacc("console: printfacc %s %d\n", "ok", 42) !=
              (int)strlen("console: printfacc ok 42\n");
  failures += fputs_caret("console: fputs_caret a\033b", stdout) < 0;
  printf("\n");

  /* The tree's .txt files in any case, each given to a function. */
  if (argc > 1) {
    int files = 0;
    failures += listing_parcours(argv[1], "*.TXT", LISTING_RECURSIF | LISTING_CASSE, count_file,
                                 &files) != 0 || files != 2;
    printf("listing: listing_parcours gave %d files\n", files);
  }

  Disk_system(drive);
  printf("windows: system drive %s\n", drive);
  failures += strcmp(drive, "C") != 0;

  return failures == 0 ? 0 : 1;
}
