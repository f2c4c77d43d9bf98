// The terminal relaunch: when standard output is not a terminal or the
// keyword "swxterm" comes first, open an xterm window that runs a new copy of
// the program, wait for it, and end with the status the copy ended with.
// Without a graphical display no window can open: the program then goes on
// where it is, and says so on standard error.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "toolkit/console/console.h"
#include "toolkit/console/relaunch_internal.h"

namespace {

std::string current_directory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

std::string own_executable() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

/* Says on standard error that the run stays where it is, under the
   program's name as it was started (its last path component). The text is
   plain ASCII, the same in every character set. */
void say_no_display(int argc, char** argv) {
  const char* name = argc >= 1 && argv[0] != nullptr ? argv[0] : "";
  const char* slash = strrchr(name, '/');
  if (slash != nullptr) name = slash + 1;
  fflush(stdout);
  fprintf(stderr, "%s : pas d'affichage graphique (DISPLAY) : la sortie reste ici\n",
          name[0] != '\0' ? name : "programme");
}

void relaunch(int argc, char** argv, const char* window_title, const char* colours) {
  const char* display = getenv("DISPLAY");
  if (display == nullptr || display[0] == '\0') {
    say_no_display(argc, argv);
    return;
  }
  std::vector<std::string> args;
  std::string exe = own_executable();
  std::string cwd = current_directory();
  if (!tavorin::relaunch_arguments(argc, argv, window_title, colours, cwd, exe, &args)) {
    return;
  }
  fflush(stdout);
  int status = 0;
  // xterm could not be started: the program goes on where it is.
  if (!tavorin::run_window(args, &status)) return;
  exit(status);
}

}  // namespace

void startxterm(int argc, char** argv, const char* window_title, const char* colours) {
  tavorin::take_status_channel();
  if (isatty(1) && !tavorin::relaunch_keyword(argc, argv)) return;
  try {
    relaunch(argc, argv, window_title, colours);
  } catch (...) {
    // Out of memory while building the command: run in place.
  }
}
