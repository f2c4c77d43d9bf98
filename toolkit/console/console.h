// The console toolkit's chief header: console output through the accent hook,
// pauses, bounded and unbounded keyboard input, fatal errors, file opening,
// string helpers, and the title banner with its terminal relaunch.
//
// Texts are NUL-terminated byte strings; user-facing texts are Latin-1 (é is
// the byte 0xE9) and reach a UTF-8 terminal converted by the accent hook. A line buffer is 255 bytes: at most 254 characters and the
// NUL. Standard output is flushed before every read of standard input, so a
// program may buffer its output fully.
//
// Fatal failures write a message, pause (until Enter) and end the process
// with status 1; ouvre_fichier_statut opens a file without ending anything.
// None of these routines is reentrant: they share chfunc and ER.
//
// Writing French texts in C: store them as Latin-1 bytes (a source file in
// Latin-1, or escapes: é is \xe9, è \xe8, à \xe0) and write them through
// the hook (putsacc, or acc into a buffer for printf), which turns them into
// UTF-8 on a UTF-8 terminal; a UTF-8 literal comes out right only there. A
// hex escape takes every hex digit that follows, so "Entr\xe9e" holds one
// escape \xe9e, out of a char's range (the compiler warns, the text is
// wrong): split the literal after the escape, "Entr\xe9" "e". The hook can
// double a text:
// give acc a destination of 2 * strlen(source) + 1 bytes; putsacc writes at
// most 254 bytes of its text, and printfacc formats a message of any length
// and writes it through the hook.
#ifndef TAVORIN_TOOLKIT_CONSOLE_CONSOLE_H_
#define TAVORIN_TOOLKIT_CONSOLE_CONSOLE_H_

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

// Scratch buffer: destination of the accent hook and default target of the
// input routines. Holds at most 4095 characters; every use overwrites it.
extern char chfunc[4096];

// Every checked allocation stores its result here, then calls Erreur(1).
extern void* ER;

// --- The accent hook and console output -----------------------------------

// 1 when the user's terminal is taken to speak UTF-8, 0 for Latin-1. The
// first of LC_ALL, LC_CTYPE and LANG that is set and not empty decides: a
// codeset named UTF-8 or utf8 (any case) means UTF-8, whether or not that
// locale is installed; anything else, or none, means Latin-1. Read once per
// process; setlocale is never called.
int terminal_utf8(void);

// The accent hook. Texts are stored as Latin-1 bytes; on a Latin-1 terminal
// (terminal_utf8() == 0) the hook leaves them as they are. On a UTF-8
// terminal each well-formed UTF-8 character of a text passes unchanged, and
// every other byte from 0x80 up is written as its two-byte UTF-8 form (a
// Latin-1 message holding a UTF-8 name shows both), so what reaches the
// terminal is always valid UTF-8.

// Copies `source` with its NUL through the hook into `destination` and
// returns `destination`. The destination must hold the result: on a Latin-1
// terminal the text itself; on a UTF-8 terminal up to twice the source's
// length plus the NUL (2 * strlen(source) + 1 bytes). The two may be the same
// buffer when it is that large.
char* acc(const char* source, char* destination);
// The hook for text going from the user to the system; leaves it unchanged.
char* invers_acc(char* text);
// Writes `text` through the hook, with no line end. At most 254 bytes of the
// text are written (a line buffer), never part of a UTF-8 character.
void putsacc(const char* text);
// One character through the hook; returns it. On a UTF-8 terminal a letter
// from 0x80 up has no one-byte form: it is returned unchanged and chfunc
// holds its UTF-8 form. Compose accented texts whole and use putsacc.
char accchar(char c);
// Passes `text` through the hook in place. It never makes the text longer:
// on a UTF-8 terminal, what the conversion cannot fit in the text's own
// length is dropped from the end, whole characters at a time. A text of more
// than 4095 characters does not fit chfunc and is left as it is.
void transacc(char* text);
// Replaces every backslash with a slash, in place.
void changeslash(char* text);

// Formats as printf does, with no limit on the length, and writes the text
// to standard output through the hook, in the terminal's charset, as
// putsacc does (a NUL written by "%c" is written too). chfunc is left alone.
// Returns the number of bytes written, or -1 with errno: EINVAL for a null
// format or one printf refuses, ENOMEM, EOVERFLOW for more than INT_MAX
// bytes, or the write's own error.
#if defined(__GNUC__) || defined(__clang__)
#define TAVORIN_FORMAT_PRINTF(format, first) __attribute__((__format__(__printf__, format, first)))
#else
#define TAVORIN_FORMAT_PRINTF(format, first)
#endif
int printfacc(const char* format, ...) TAVORIN_FORMAT_PRINTF(1, 2);

// Writes `texte` to `flux` with its control characters in caret notation
// for the user's terminal, as the listing and the messages show names: a C0
// control other than TAB as ^@ ... ^_ (ESC ^[, CR ^M, LF ^J), DEL as ^?, a C1
// control as M-^@ ... M-^_ (on a UTF-8 terminal the characters U+0080 to
// U+009F, on a Latin-1 one the bytes 0x80 to 0x9F); every other byte as it
// is, without the hook. Nothing is written when the text cannot be prepared
// whole. Returns as fputs: a nonnegative number on success, EOF with errno
// on an error (EINVAL for a null text or stream).
int fputs_caret(const char* texte, FILE* flux);

// --- Pauses, errors, input ---------------------------------------------------

// Writes "..." and reads one character (Pause) or two (DPause). The terminal
// is in its usual line mode here, so a pause lasts until Enter (DPause with
// Enter alone: Enter twice). At end of input they return without waiting.
void Pause(void);
void DPause(void);
// Returns at once when ER is not null; otherwise writes the message of
// `type` (1: memory, "malloc" on stderr; 2: keyboard, "gets"; other: none),
// calls DPause and ends the process with status 1.
void Erreur(int type);
// Discards characters of `stream` up to and including the next line end.
// Returns 0 when it stopped at a line end, -1 at end of input or on error.
int fpurge(FILE* stream);
// Reads one line of standard input into `buffer` (at most size - 1
// characters, the line end kept when it fits), then discards input up to and
// including the next line end. When the line fitted, what is discarded is
// the whole next line: at a terminal the user presses Enter twice and what
// is typed on the second line is lost. When it did not fit, only the rest
// of the long line is discarded. At end of input the buffer is left as it
// was. From the input "un\ndeux\ntrois\nquatre\n", two calls with the size
// 255 return "un\n" and "trois\n" (deux and quatre are discarded); with the
// size 3 they return "un" and "de" (the line end, then "ux\n", discarded).
char* getsfix(char* buffer, int size);
// Discards input up to and including the next line end first, then reads
// one line of any length into a new heap text (the line end is not stored);
// the caller frees it. The line discarded first is a whole line: at a
// terminal with nothing typed ahead, the user's first line is lost and the
// second one is returned. From the input "un\ndeux\ntrois\nquatre\n", two
// calls return "deux" and "quatre".
char* getsdyn(char* unused);
// Opens the file (backslashes read as slashes) or, when that fails or the
// name is a directory, writes a message, pauses and ends with status 1. The
// message shows the name through the accent hook with its control
// characters in caret notation, as `cat -v` writes them (ESC as ^[, CR as
// ^M, a line feed as ^J, DEL as ^?, a C1 control as M-^@ ... M-^_), so that
// no name can drive the terminal; TAB and every other character as it is.
FILE* ouvre_fichier(const char* name, const char* mode);
// Opens the file as ouvre_fichier does (backslashes read as slashes, a
// directory refused), but never writes, pauses or ends the process: returns
// the stream, or a null pointer with errno set: EISDIR for a directory,
// ENAMETOOLONG for a name longer than 254 characters, EINVAL for a null
// name or mode, fopen's own otherwise (ENOENT, EACCES...). The caller's name
// is not changed; the caller closes the stream.
FILE* ouvre_fichier_statut(const char* name, const char* mode);
// Writes a small drawing with a signature, then pauses.
void Fuck(void);

// --- String helpers -----------------------------------------------------------

// Cuts the text at its last line end.
void Efface_n(char* text);
// Decimal text of `value`, cut to 10 characters, in a buffer of >= 11 bytes.
char* inttochar(int value, char* buffer);
// When `pattern` occurs, the text becomes what follows its first occurrence.
// An empty pattern leaves the text unchanged.
void Efface_char(char* text, const char* pattern);
// Positions of every occurrence of `pattern` (overlapping ones included), in
// increasing order, stored at the start of `positions`; returns how many were
// stored. At most INDEX_CH_MAX are stored: the table is assumed to hold that
// many. An empty pattern finds nothing and leaves the table untouched.
enum { INDEX_CH_MAX = 50 };
int index_ch(const char* text, const char* pattern, int* positions);
// Position of the first occurrence of `pattern`, or -1 when there is none
// (an empty pattern included).
int index_ch_first(const char* text, const char* pattern);

// --- Title banner and terminal relaunch ---------------------------------------

// Relaunches the program in an xterm when due (startxterm), then draws the
// five-line, 80-column banner around `banner_text` on standard output. The
// text goes through the hook and is centred by the columns its characters
// take; one wider than 79 columns is written whole, with no padding.
// `window_title` names the relaunched window. `colours` gives its background
// and foreground: either two codes, each 0-9 or A-F in either case (0 black,
// 1 navy, 2 green4, 3 cyan4, 4 red4, 5 DarkMagenta, 6 yellow4, 7 grey75,
// 8 grey50, 9 blue1, A green, B cyan1, C red1, D magenta1, E yellow1,
// F white; "02" is green4 on black), or "background:foreground" with colour
// names xterm accepts, split at the first ":". A colour the text does not
// give (a code outside the table, no ":", an empty part) is black for the
// background and grey75 for the foreground.
void Titre(int argc, char** argv, const char* window_title,
           const char* banner_text, const char* colours);
// When standard output is not a terminal, or argv[1] is "swxterm", starts
// /usr/bin/xterm -T TITLE -bg BACKGROUND -fg FOREGROUND -e 'cd DIR; PROGRAM
// ARG...', running a new copy of the program, by its absolute path (found
// through /proc/self/exe, so a program started through PATH relaunches the
// same file), in the current directory ("." when it can no longer be named)
// with the remaining arguments (a relative file name the copy reads means
// what it would mean without the window). Every text the shell would change
// is single-quoted, so each argument arrives as given; xterm runs the
// command with $SHELL, and a csh-family shell may read an argument holding a
// newline differently. Then it waits for it
// and ends the process with exit() and the copy's status: 128 + N when signal
// N ended the copy, xterm's own status when the copy did not report. The
// copy reports through the pipe named by TAVORIN_STATUS_FD, which this call
// takes from the environment in every process. SIGINT, SIGTERM or SIGHUP
// received while waiting end the window, then the process by that signal.
// Returns when no relaunch is due, when xterm cannot be started, or when
// DISPLAY is unset or empty (after one line on standard error:
// "NAME : pas d'affichage graphique (DISPLAY) : la sortie reste ici").
void startxterm(int argc, char** argv, const char* window_title,
                const char* colours);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // TAVORIN_TOOLKIT_CONSOLE_CONSOLE_H_
