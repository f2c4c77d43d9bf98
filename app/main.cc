// tavorin: compares two text files line by line at the terminal.
//
// It opens its own terminal window when needed, draws its banner, takes the
// two names from its arguments or asks for them, echoes every line of both
// files as it reads them, and stops at the first pair of lines that differ,
// marking where and why they differ. Every outcome ends with a pause.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>

#include <string>

#include "app/command_line.h"
#include "app/compare.h"
#include "app/fatal.h"
#include "app/file_names.h"
#include "app/information_options.h"
#include "app/line_buffer.h"
#include "toolkit/console/console.h"

namespace {

// A read error is not the end of a file: saying "identical" would be a lie.
[[noreturn]] void read_failure(const char* name) {
  printf("\n!!! Une erreur est survenue durant la lecture du fichier ");
  tavorin::write_shown_name(stdout, name, terminal_utf8() == 1);
  tavorin::pause_then_fail();
}

// Columns of the terminal on standard output; 80 when it does not say.
int terminal_width() {
  struct winsize size;
  if (ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// Writes the marker line through the accent hook; it may be longer than
// what putsacc takes (its indent follows the terminal's width).
void write_marker(const tavorin::Difference& difference) {
  std::string marker = tavorin::marker_line(difference, terminal_width());
  std::string shown(2 * marker.size() + 1, '\0');
  fputs(acc(marker.c_str(), &shown[0]), stdout);
}

// The big buffers live outside the stack frame; the program makes one
// comparison. The echo shows control characters as the terminal's
// character set needs.
tavorin::EchoBuffer echo(1, terminal_utf8() == 1);
char first_name[tavorin::kMaxTypedName + 1];
char second_name[tavorin::kMaxTypedName + 1];

}  // namespace

int main(int argc, char** argv) {
  // Output is gathered and written in blocks; the toolkit flushes before
  // every read of the keyboard and exit flushes the rest.
  static char output[BUFSIZ];
  setvbuf(stdout, output, _IOFBF, sizeof output);

  tavorin::answer_information_options(argc, argv);
  tavorin::FileNames names = tavorin::read_command_line(argc, argv);
  Titre(argc, argv, "Tavorin", "Programme de comparaison de fichier ASCII ligne par ligne",
        "02");

  if (names.first == nullptr) {
    putsacc("Nom du premier fichier \xe0 comparer:\n?: ");
    if (!tavorin::read_typed_name(first_name)) tavorin::refuse_long_name();
    putsacc("Nom du deuxi\xe8me fichier \xe0 comparer:\n?: ");
    if (!tavorin::read_typed_name(second_name)) tavorin::refuse_long_name();
    names = {first_name, second_name};
  }

  FILE* first = ouvre_fichier(names.first, "r");
  FILE* second = ouvre_fichier(names.second, "r");

  static tavorin::LineReader first_reader(fileno(first));  // 128 KiB each
  static tavorin::LineReader second_reader(fileno(second));
  tavorin::Comparison result = tavorin::compare_files(first_reader, second_reader, echo,
                                                             terminal_width());
  fflush(stdout);
  echo.Flush();

  char word[tavorin::kLineBufferSize];
  switch (result.outcome) {
    case tavorin::Comparison::kReadError:
      read_failure(result.failed_file == 0 ? names.first : names.second);
    case tavorin::Comparison::kDifferent:
      if (!result.echo_ends_line) putchar('\n');
      write_marker(result.difference);
      printf("Les lignes %lld des fichiers sont %s!", static_cast<long long>(result.lines),
             acc("diff\xe9rentes", word));
      Pause();
      exit(0);
    case tavorin::Comparison::kIdentical:
      break;
  }
  fclose(first);
  fclose(second);
  printf("\n%lld lignes %s\n", static_cast<long long>(result.lines), acc("scann\xe9" "es", word));
  printf("Les deux fichiers sont identiques\n");
  Pause();
  return 0;
}
