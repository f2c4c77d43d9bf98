// Reading the command line comes before the relaunch: a command line that
// cannot be run is refused where it was typed, with status 2 as every Unix
// tool does, rather than in a window that opens to say so.
#include "app/command_line.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "toolkit/console/console.h"

namespace tavorin {
namespace {

const char kUsage[] =
    "Utilisation : tavorin [swxterm] [[--] FICHIER1 FICHIER2]\n"
    "         ou : tavorin --help | --version\n";

// Latin-1, passed through the accent hook like every text.
[[noreturn]] void refuse(const char* why) {
  char shown[256];
  fprintf(stderr, "tavorin: %s\n%s", acc(why, shown), kUsage);
  exit(2);
}

}  // namespace

/* The names are the arguments left once "--" is taken out; an argument
   beginning with "-" before it is an option tavorin does not have. */
FileNames read_command_line(int argc, char** argv) {
  int first = argc >= 2 && strcmp(argv[1], "swxterm") == 0 ? 2 : 1;
  const char* names[2] = {nullptr, nullptr};
  int count = 0;
  bool options_over = false;
  for (int i = first; i < argc; ++i) {
    const char* argument = argv[i];
    if (!options_over && strcmp(argument, "--") == 0) {
      options_over = true;
      continue;
    }
    if (!options_over && argument[0] == '-') {
      refuse("option inconnue (un nom qui commence par - se donne apr\xe8s --)");
    }
    if (count < 2) names[count] = argument;
    ++count;
  }
  if (count == 0 && !options_over) return {nullptr, nullptr};
  if (count != 2) refuse("il faut deux noms de fichier, ou aucun");
  return {names[0], names[1]};
}

}  // namespace tavorin
