// The terminal relaunch, in parts: deciding whether it is due and building
// xterm's argument list (pure, so that tests can check every byte without
// starting a window); running the window and waiting for it; and the copy's
// side of the status channel, through which the copy in the window tells the
// waiting process how it ended.
#ifndef TAVORIN_TOOLKIT_CONSOLE_RELAUNCH_INTERNAL_H_
#define TAVORIN_TOOLKIT_CONSOLE_RELAUNCH_INTERNAL_H_

#include <string>
#include <vector>

namespace tavorin {

// True when argv[1] exists and is exactly "swxterm".
bool relaunch_keyword(int argc, char** argv);

// Background and foreground colour names from a colour specification: two
// characters are two codes of the colour table; any other text is
// "background:foreground", split at its first ":".
void relaunch_colours(const char* colours, std::string* background,
                      std::string* foreground);

// Writes `text` as one word of a POSIX shell command: unchanged inside
// `plain_quote` quotes (or bare, when `plain_quote` is 0) when it is made only
// of letters, digits and . _ - / + = : , @ %; otherwise in single quotes.
std::string shell_word(const std::string& text, char plain_quote);

// The text xterm's shell runs: change to `cwd`, the current directory (to
// "." when it is empty: it cannot be named), then start the program by its
// absolute path with the passed-on arguments, each arriving as given. The
// path is argv[0] when that begins with "/", argv[0] seen from `cwd` when it
// holds a "/" elsewhere, and `exe`, the program's real path, when argv[0]
// has no "/" or `cwd` is empty. Returns false when no sound command can be
// built.
bool relaunch_command(int argc, char** argv, const std::string& cwd,
                      const std::string& exe, std::string* command);

// xterm's whole argument list, "/usr/bin/xterm" first.
bool relaunch_arguments(int argc, char** argv, const char* window_title,
                        const char* colours, const std::string& cwd,
                        const std::string& exe, std::vector<std::string>* out);

// The environment variable that gives a relaunched copy the number of the
// descriptor to report its exit status on.
extern const char kStatusVariable[];

// In a copy started by a relaunch: takes over the status channel named by
// kStatusVariable (removed from the environment whatever it holds), when it
// is the write end of a pipe of this user's, open for writing only, above
// the standard descriptors. The descriptor is then closed on exec, the exit
// status is reported at exit, and a signal whose action is the default one
// reports 128 + its number before it ends the process. Anything else leaves
// the process exactly as it was. Acts once per process.
void take_status_channel();

// Reports `status` (0-255) on the channel taken over, once; does nothing
// without a channel. Safe in a signal handler.
void report_status(int status);

// Reports 128 + `signo`, then ends the process by that signal's default
// action, as it would have ended without the channel. Safe in a signal
// handler; returns only if the signal does not end the process.
void report_and_end(int signo);

// Starts xterm with the argument list `args` (its path first), the status
// channel's write end in its environment, and waits for it. SIGINT, SIGTERM
// and SIGHUP received meanwhile are passed on to xterm; once it is gone the
// process ends by that signal. Otherwise returns true with `status` set to
// what the copy reported, or to xterm's own status (128 + N after signal N)
// when no report came. Returns false, having changed nothing, when xterm
// cannot be started.
bool run_window(const std::vector<std::string>& args, int* status);

}  // namespace tavorin

#endif  // TAVORIN_TOOLKIT_CONSOLE_RELAUNCH_INTERNAL_H_
