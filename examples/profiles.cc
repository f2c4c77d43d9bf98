// Try the line editor's profiles by hand: pick a profile, type a line with
// any keys (arrows, Home, End, Backspace, Delete, the page keys to recall
// earlier lines), and see the line returned, as text and in hex. Enter alone
// at the profile question, or the end of input, ends the program.
//
// The entries are read with nomajloc_invite, which writes the prompt itself
// and so keeps a line longer than the window's width true on the screen; q
// and Q are kept in the line here, where the ready-made entries
// (nomajloc_des and the others) would end the program on them.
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
