// The stand-in for the Windows command interpreter on Linux, apart from the
// shell helpers so that tests can drive it alone.
//
// The stand-in understands what the shell helpers send it:
//   - %name% is replaced by the value of the variable `name`, whatever its
//     case. SYSTEMROOT is C:\Windows and USERPROFILE is C:\Users\<login name>
//     (the login name of the effective user, or its number when the system
//     has no name for it). Any other %name% stays as written.
//   - Commands joined by "&&" run in turn; a failing command stops the rest.
//   - "> file" sends the command's report to `file`, created or emptied
//     first, under its name exactly as written (relative to the current
//     directory: "c:\temp.tmp" is a file of that literal name). A report that
//     is not redirected is dropped: the stand-in never writes to the
//     program's own output. A file it creates gets mode 0644 less the umask.
//     When `file` is a symbolic link (even to nothing), a hard link, or not a
//     regular file, the command fails and nothing is written anywhere.
//   - cd FOLDER makes FOLDER the current folder (a folder beginning with a
//     drive, "X:", stands alone; one beginning with "\" is on the current
//     drive; any other is taken below the current folder; no folder is
//     checked) and reports it; cd alone reports the current folder. It
//     starts as the program's working directory seen from drive C:
//     (/home/ana becomes C:\home\ana).
//   - chcp N reports "Page de codes active : N"; a code page that is not a
//     number fails with no report.
//   - Any other command fails with no report.
// Every report is one line ending in "\n", the line end that a Windows
// text-mode read delivers.
#ifndef TAVORIN_TOOLKIT_WINDOWS_COMMAND_INTERPRETER_INTERNAL_H_
#define TAVORIN_TOOLKIT_WINDOWS_COMMAND_INTERPRETER_INTERNAL_H_

#include <stdio.h>

namespace tavorin {

// Opens the regular file `name` for reading, or for writing (created with
// mode 0644 less the umask, or emptied). Returns nullptr, changing nothing,
// when `name` is a symbolic link, is not a regular file, or (for writing)
// has a second name, and when it cannot be opened.
FILE* open_own_file(const char* name, bool writing);

// Runs one command line as described above. Returns 0 when every command
// ran, 1 otherwise (a redirection that cannot be opened included).
int command_interpreter(const char* command_line);

}  // namespace tavorin

#endif  // TAVORIN_TOOLKIT_WINDOWS_COMMAND_INTERPRETER_INTERNAL_H_
