// A program outside the Tavorin tree that links the installed toolkit and
// calls one routine of each subsystem. It prints what each returned and
// exits 0 when every answer is the expected one.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "toolkit/calc/calc.h"
#include "toolkit/console/console.h"
#include "toolkit/editor/editor.h"
#include "toolkit/listing/listing.h"
#include "toolkit/windows/shell.h"

int main(int argc, char** argv) {
  int failures = 0;
  char number[11];
  inttochar(-42, number);
  printf("console: inttochar(-42) = %s\n", number);
  failures += strcmp(number, "-42") != 0;

  ajout_historique("2d6");
  const char* recalled = parcours_historique(-1);
  printf("editor: recalled %s\n", recalled);
  failures += strcmp(recalled, "2d6") != 0;
  // A history of the program's own, and the text entry (linked, not run:
  // it would wait for a line).
  Historique own = {};
  failures += historique_choisit(&own) != &historique || historique_choisit(nullptr) != &own;
  failures += historique_charge(&own, "absent/historique") != -1 || errno != ENOENT;
  failures += historique_enregistre(&own, "absent/historique") != -1 || errno != ENOENT;
  char* (*text_entry)(const char*, char*) = saisie_texte;
  failures += text_entry == nullptr;

  double exact = 0;
  int column = 0;
  failures += calc_calcule("2*(3+4)-1", &exact, &column) != CALC_OK || exact != 13.0;
  failures += calc_message(CALC_STATUT_DIVISION)[0] == '\0';
  float value = interpret_calc("1+2*3");
  printf("calc: 1+2*3 = %g\n", static_cast<double>(value));
  failures += value != 7.0f;

  // The listing of the directory given as first argument, every file.
  if (argc > 1) {
    printf("listing:\n");
    listing_doss(argv[1], stdout, 1, "*.txt");
  }

  // The output helpers: a formatted text through the hook, a name shown
  // with its controls in caret notation.
  failures += printfacc("console: printfacc %s %d\n", "ok", 42) !=
              static_cast<int>(strlen("console: printfacc ok 42\n"));
  failures += fputs_caret("console: fputs_caret a\033b", stdout) < 0;
  printf("\n");

  // The tree's .txt files in any case, each given to a function.
  if (argc > 1) {
    int files = 0;
    failures += listing_parcours(
                    argv[1], "*.TXT", LISTING_RECURSIF | LISTING_CASSE,
                    [](const char*, void* count) {
                      ++*static_cast<int*>(count);
                      return 0;
                    },
                    &files) != 0 ||
                files != 2;
    printf("listing: listing_parcours gave %d files\n", files);
  }

  char drive[2];
  Disk_system(drive);
  printf("windows: system drive %s\n", drive);
  failures += strcmp(drive, "C") != 0;

  return failures == 0 ? 0 : 1;
}
