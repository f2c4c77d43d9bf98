// The read-back half of the two shell queries, apart from running their
// command, so that tests can give it an answer file of their own.
#ifndef TAVORIN_TOOLKIT_WINDOWS_SHELL_INTERNAL_H_
#define TAVORIN_TOOLKIT_WINDOWS_SHELL_INTERNAL_H_

namespace tavorin {

// What the queries do once their command has run: read the first line of
// the answer file "c:\temp.tmp" (never through a link: then the answer is
// empty) and cut out the drive letter or the last
// part of the folder path.
char* disk_system_answer(char* buffer);
char* local_user_answer(char* buffer);

}  // namespace tavorin

#endif  // TAVORIN_TOOLKIT_WINDOWS_SHELL_INTERNAL_H_
