// The two options that only inform: --help and --version.
#ifndef TAVORIN_APP_INFORMATION_OPTIONS_H_
#define TAVORIN_APP_INFORMATION_OPTIONS_H_

namespace tavorin {

// When the first argument is exactly "--help" or "--version", writes the
// answer to standard output and ends the process: status 0, or 1 when the
// answer could not be written. Any other command line returns at once and
// changes nothing; read_command_line judges it.
void answer_information_options(int argc, char** argv);

}  // namespace tavorin

#endif  // TAVORIN_APP_INFORMATION_OPTIONS_H_
