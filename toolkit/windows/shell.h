// Queries and settings of a Windows command interpreter.
//
// Each routine hands one fixed command line to the command interpreter. The
// two queries then read the answer file c:\temp.tmp back by that very name;
// the two settings let the code-page command report into temp.tmp in the
// current directory. Neither file is removed afterwards.
//
// On Linux, where there is no Windows command interpreter, a small stand-in
// built into the library answers exactly these command lines: the system
// folder is C:\Windows (Disk_system gives "C"), the profile folder is
// C:\Users\<login name> (Local_user gives the login name), and "chcp N"
// reports "Page de codes active : N" and changes nothing (the accent hook
// already writes in the terminal's charset). Both files are written in the
// current directory, the answer file under the literal name "c:\temp.tmp",
// with mode 0644 less the umask, and their bytes are never converted. As
// the names are fixed and the directory may be shared, neither file is
// written or read through a symbolic link, nor written through a second hard
// link or when it is a FIFO or a device: the command then fails, the query
// gives an empty text, and the file the link points to is left alone.
#ifndef TAVORIN_TOOLKIT_WINDOWS_SHELL_H_
#define TAVORIN_TOOLKIT_WINDOWS_SHELL_H_

#ifdef __cplusplus
extern "C" {
#endif

// The drive letter of the system folder, as a one-letter text in `buffer`
// (at least 2 bytes), which is returned. An answer that cannot be read
// gives an empty text.
char* Disk_system(char* buffer);

// The name of the user's profile folder (the last part of its path) in
// `buffer` (a 255-byte line buffer), which is returned. An answer that cannot
// be read gives an empty text.
char* Local_user(char* buffer);

// Switches the console to the code page 1252, in which Latin-1 texts show
// their accented letters.
void accent_redir_dos(void);

// Switches the console back to the code page 437.
void annul_accent_redir_dos(void);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // TAVORIN_TOOLKIT_WINDOWS_SHELL_H_
