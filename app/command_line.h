// The command line of tavorin, once --help and --version are answered:
// the dialogue, or the two names to compare.
#ifndef TAVORIN_APP_COMMAND_LINE_H_
#define TAVORIN_APP_COMMAND_LINE_H_

namespace tavorin {

struct FileNames {
  // Null when the names are to be asked for.
  const char* first;
  const char* second;
};

// Reads argv after the program and an optional leading "swxterm": nothing
// asks for the names; two names are the files to compare, and "--" among
// the arguments makes every argument after it a name, so that a name may
// begin with "-". Any other command line (one name, three, an argument
// beginning with "-" before any "--") writes a short usage text to standard
// error and ends the process with status 2.
FileNames read_command_line(int argc, char** argv);

}  // namespace tavorin

#endif  // TAVORIN_APP_COMMAND_LINE_H_
