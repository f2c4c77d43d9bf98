// Try the line editor's profiles by hand: pick a profile, type a line, and
// see it returned as text and in hex; Enter alone at the profile question,
// or the end of input, ends it. Entries use nomajloc_invite, and q and Q are
// kept in the line, where the ready-made entries would end the program.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "toolkit/console/console.h"
#include "toolkit/editor/editor.h"

int main() {
  for (;;) {
    char choice[255];
    nomajloc_invite("Profil (1 \xe0 6, Entr\xe9" "e seule pour finir) : ", choice, 1);
    if (choice[0] == '\0' || strpbrk(choice, "qQ") != nullptr) break;
    // Read as chiffre_lettre reads it: a value past the int range is clamped.
    long number = strtol(choice, nullptr, 10);
    if (number > INT_MAX) number = INT_MAX;
    if (number < INT_MIN) number = INT_MIN;
    int profile = static_cast<int>(number);
    if (profile < 1 || profile > 6) {
      printf("(le profil %d agit comme le profil 1)\n", profile);
    }
    char line[255];
    nomajloc_invite("Ligne : ", line, profile);
    printf("Lu : [%s]\nHexa :", line);
    for (const char* c = line; *c != '\0'; ++c) printf(" %02X", static_cast<unsigned char>(*c));
    printf("\n\n");
    // Input has ended: every later entry would return an empty line at once.
    if (feof(stdin) != 0 || ferror(stdin) != 0) break;
  }
  return 0;
}
