// --help and --version. They are answered before the relaunch, wherever
// standard output leads: packaging tools, help2man and scripts run them with
// a pipe as output and expect an answer, not a terminal window.
#include "app/information_options.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/version.h"
#include "toolkit/console/console.h"

namespace tavorin {
namespace {

// Latin-1 texts, one line per entry (putsacc writes at most 254 characters),
// passed through the accent hook so that they suit the terminal's charset.
const char* const kHelp[] = {
    "Utilisation : tavorin [swxterm] [[--] FICHIER1 FICHIER2]\n",
    "         ou : tavorin --help | --version\n",
    "\n",
    "Compare deux fichiers texte ligne par ligne. tavorin prend les deux noms en\n",
    "arguments ou les demande, affiche chaque ligne lue des deux fichiers et indique\n",
    "la premi\xe8re ligne qui diff\xe8re et pourquoi (la colonne du premier caract\xe8re\n",
    "diff\xe9rent, une fin de ligne diff\xe9rente ou la fin d'un fichier), ou que les\n",
    "fichiers sont identiques. Quand il demande les noms (254 caract\xe8res au plus),\n",
    "appuyez deux fois sur Entr\xe9" "e apr\xe8s chaque nom ; la pause finale attend\n",
    "Entr\xe9" "e. Un nom qui commence par - se donne apr\xe8s --.\n",
    "\n",
    "Quand la sortie standard n'est pas un terminal, ou quand le premier argument\n",
    "est swxterm, tavorin se relance dans une fen\xeatre xterm (il faut /usr/bin/xterm\n",
    "et un affichage X), dans le r\xe9pertoire d'o\xf9 il a \xe9t\xe9 lanc\xe9 : un nom relatif y\n",
    "d\xe9signe le m\xeame fichier. Les autres arguments sont transmis \xe0 la copie.\n",
    "\n",
    "  --help     affiche cette aide et quitte\n",
    "  --version  affiche la version et quitte\n",
    "\n",
    "Code de sortie : 0 apr\xe8s l'un ou l'autre verdict ; 1 quand un fichier ne peut\n",
    "pas \xeatre ouvert ou lu, ou qu'un nom est trop long ; 2 pour toute autre ligne\n",
    "de commande.\n",
    "\n",
    "Pour en savoir plus : man tavorin\n",
};

const char* const kVersion[] = {
    "tavorin " TAVORIN_VERSION "\n",
    "Copyright (C) 2026 The Tavorin authors\n",
    "Licence MIT <https://opensource.org/licenses/MIT>\n",
    "Ceci est un logiciel libre : vous pouvez le modifier et le redistribuer.\n",
    "Il n'y a AUCUNE GARANTIE, dans les limites permises par la loi.\n",
};

// Writes the lines, then ends the process. An answer that did not reach its
// reader (a full disk, a closed descriptor) is a failure, as in every GNU
// tool, rather than a silent status 0.
template <size_t N>
[[noreturn]] void answer(const char* const (&lines)[N]) {
  for (const char* line : lines) putsacc(line);
  if (fflush(stdout) != 0 || ferror(stdout)) {
    int error = errno;
    char message[64];
    fprintf(stderr, "tavorin: %s: %s\n", acc("erreur d'\xe9" "criture", message), strerror(error));
    exit(1);
  }
  exit(0);
}

}  // namespace

void answer_information_options(int argc, char** argv) {
  if (argc < 2) return;
  if (strcmp(argv[1], "--help") == 0) answer(kHelp);
  if (strcmp(argv[1], "--version") == 0) answer(kVersion);
}

}  // namespace tavorin
