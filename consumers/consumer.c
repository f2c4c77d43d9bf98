/* A C program outside the Tavorin tree that links the installed toolkit with
   the C compiler: it calls one routine of each subsystem and reads the
   globals, prints what each returned and exits 0 when every answer is the
   expected one. */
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
  int positions[INDEX_CH_MAX];
  const char* recalled;
  float value;
  char drive[2];

  inttochar(-42, number);
  printf("console: inttochar(-42) = %s\n", number);
  failures += strcmp(number, "-42") != 0;
  failures += index_ch("a:b:c", ":", positions) != 2 || positions[1] != 3;

  init_historique_saisie();
  ajout_historique("2d6");
  recalled = parcours_historique(-1);
  printf("editor: recalled %s, write index %d\n", recalled, historique.index_ecriture);
  failures += strcmp(recalled, "2d6") != 0 || historique.index_ecriture != 1;

  value = interpret_calc("1+2*3");
  printf("calc: 1+2*3 = %g\n", (double)value);
  failures += value != 7.0f;

  /* The listing of the directory given as first argument, its .txt files. */
  if (argc > 1) {
    printf("listing:\n");
    listing_doss(argv[1], stdout, 1, "*.txt");
  }

  Disk_system(drive);
  printf("windows: system drive %s\n", drive);
  failures += strcmp(drive, "C") != 0;

  return failures == 0 ? 0 : 1;
}
