// A small note-taking helper: each line typed is added to a notes file. The
// lines are read with saisie_texte, so they hold any text (accents, other
// scripts, q and Q too), and the notes of earlier runs come back with Up
// from a history kept in a file of its own beside the notes. An empty line,
// or the end of input, ends the program. `notes -l` lists the notes files
// below a directory, numbered, as listing_parcours hands them over.
//
// Usage: notes [FILE]     (FILE is notes.txt by default; the history is
//                          FILE.historique)
//        notes -l [DIR]   (the *.txt files below DIR, any letter case;
//                          DIR is . by default)
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "toolkit/console/console.h"
#include "toolkit/editor/editor.h"
#include "toolkit/listing/listing.h"

namespace {

/* A French message and the system's reason, on the error stream. */
void report(const char* what, const std::string& name) {
  char message[600];
  snprintf(message, sizeof message, "%s %s : %s\n", what, name.c_str(), strerror(errno));
  char converted[2 * sizeof message + 1];
  fputs(acc(message, converted), stderr);
}

/* Writes one notes file's number and path; the path's control characters
   in caret notation, so that no file name can drive the terminal. */
int show_notes_file(const char* path, void* data) {
  int* count = static_cast<int*>(data);
  printfacc("%3d. ", ++*count);
  fputs_caret(path, stdout);
  putchar('\n');
  return 0;
}

/* Lists the notes files below `directory`, sorted by name. */
int list_notes_files(const char* directory) {
  int count = 0;
  if (listing_parcours(directory, "*.txt", LISTING_RECURSIF | LISTING_CASSE, show_notes_file,
                       &count) != 0) {
    report("Impossible de parcourir", directory);
    return 1;
  }
  printfacc("%d fichier(s) de notes\n", count);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "-l") == 0 && argc <= 3) {
    return list_notes_files(argc == 3 ? argv[2] : ".");
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    fputs("usage : notes [FICHIER] | notes -l [DOSSIER]\n", stderr);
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
