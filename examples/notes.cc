// A small note-taking helper: each line typed is added to a notes file. The
// lines are read with saisie_texte, so they hold any text (accents, other
// scripts, q and Q too), and the notes of earlier runs come back with Up
// from a history kept in a file of its own beside the notes. An empty line,
// or the end of input, ends the program.
//
// Usage: notes [FILE]     (FILE is notes.txt by default; the history is
//                          FILE.historique)
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "toolkit/console/console.h"
#include "toolkit/editor/editor.h"

namespace {

/* A French message and the system's reason, on the error stream. */
void report(const char* what, const std::string& name) {
  char message[600];
  snprintf(message, sizeof message, "%s %s : %s\n", what, name.c_str(), strerror(errno));
  char converted[2 * sizeof message + 1];
  fputs(acc(message, converted), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    fputs("usage : notes [FICHIER]\n", stderr);
    return 2;
  }
  const std::string notes = argc == 2 ? argv[1] : "notes.txt";
  const std::string history_file = notes + ".historique";
  Historique history = {};
  historique_choisit(&history);
  if (historique_charge(&history, history_file.c_str()) != 0 && errno != ENOENT) {
    report("Historique illisible, ignor\xe9 :", history_file);
  }
  FILE* out = fopen(notes.c_str(), "a");
  if (out == nullptr) {
    report("Impossible d'ouvrir", notes);
    return 1;
  }
  int added = 0;
  for (;;) {
    char line[255];
    saisie_texte("Note (Entr\xe9" "e seule pour finir) : ", line);
    if (line[0] == '\0') break;
    fprintf(out, "%s\n", line);
    fflush(out);
    ++added;
  }
  int status = 0;
  if (fclose(out) != 0) {
    report("\xc9" "criture impossible dans", notes);
    status = 1;
  }
  if (historique_enregistre(&history, history_file.c_str()) != 0) {
    report("Historique non enregistr\xe9 :", history_file);
  }
  char done[600];
  snprintf(done, sizeof done, "%d note(s) ajout\xe9" "e(s) \xe0 %s\n", added, notes.c_str());
  putsacc(done);
  return status;
}
