// The filtered line editor: raw key reading, the ten-line input history, the
// line editor with its AZERTY key filter, and the ready-made entries, one per
// profile: chiffre_lettre (a whole number, profile 1) and the five line
// entries nomajloc_des to nomajloc_gestion_combattant (profiles 2 to 6).
//
// The editor reads a French AZERTY keyboard, each key whole, as terminals
// send it: Enter is 13, Backspace is 0x7F, and an escape sequence is read to
// its last byte and acted on as one key. Up, down, right, left, Home and End
// are ESC [ A B C D H F with or without parameters (the modifiers are
// ignored: Ctrl-Left is left) and ESC O A B C D H F; Home is also ESC [ 1 ~
// and ESC [ 7 ~, End ESC [ 4 ~ and ESC [ 8 ~, Delete ESC [ 3 ~, page up and
// down ESC [ 5 ~ and ESC [ 6 ~ (also with modifiers). Every other sequence
// (the function keys, Insert, the Linux console's ESC [ [ A to E, unknown
// ones) does nothing. Escape followed by any other byte takes that byte as
// its command: ESC A is up, and a lone Escape takes the next key typed.
//
// On a terminal that speaks UTF-8 (terminal_utf8(), console.h) a character
// is one key: é è ç à give the digits 2 7 9 0, and § ° µ are keys of some
// profiles; every other character, and every invalid or unfinished one
// (whose next byte is then a key of its own), does nothing. In any other
// locale the program cannot know what the terminal sends: 0xC2 and 0xC3 are
// prefixes, dropped, and the byte after one is looked up alone (so © C2 A9
// gives 2 as é does), every other byte too. What the editor stores and echoes
// is plain ASCII. None of these routines is reentrant: they share the
// terminal, `historique` and chfunc.
//
// When standard input is not a terminal (a file, a pipe), a line feed ends
// an entry as Enter does, and a CR LF pair is one line end, so the lines of a
// script are entries of their own. At a terminal a line feed is a refused
// key.
//
// End of input (or a terminal that hangs up) ends a line entry as Enter
// would, also inside a sequence or a character: the entry returns what was
// typed so far, at once, and every later entry returns an empty line at
// once. A caller knows that input has ended
// when, after an entry or a getch that returned -1, feof(stdin) or
// ferror(stdin) is true (a hung-up terminal is a read error); both stay true,
// so a loop of entries must stop there, or it would go on without waiting.
//
// The terminal and signals. Raw mode exists only while the toolkit reads
// keys: one getch call, or one whole line entry from its first key to Enter
// (so that a key typed while the editor works is never translated or echoed
// by the terminal). Whenever the program's own code runs, its signal handlers
// included, and whenever the process stops or ends, the terminal has the
// settings found at the first key read. So while keys are read the toolkit
// takes over every signal that ends or stops a process by default, since
// any of them would otherwise leave the shell a raw terminal: those a
// terminal sends (INT, QUIT, HUP, TERM), those a program or the system sends
// it (ALRM, VTALRM, PROF, USR1, USR2, PIPE, IO, PWR, XCPU, XFSZ, SYS, STKFLT
// and the real-time signals), the faults that dump core (ABRT, SEGV, BUS,
// FPE, ILL, TRAP), and the stop signals (TSTP, TTIN, TTOU). KILL and STOP
// cannot be caught; the others (CHLD, CONT, URG, WINCH) end nothing. Each
// first puts those settings and the program's dispositions back, then acts
// as the program set it: its handler runs with its own mask and flags
// (SA_RESTART, SA_RESETHAND, SA_NODEFER are honoured, none is added), a
// handler that re-raises or leaves through siglongjmp finds nothing of the
// toolkit behind, a default action ends the process by that same signal
// (with its core dump, where there is one) with the terminal as found, or
// stops it and, on SIGCONT, the reading goes on in raw mode with the line
// kept. Raw mode comes back only when the handler returns and the reading
// goes on. An ignored signal stays ignored.
//
// Ctrl-Z. In a line entry the terminal's suspend character (VSUSP, Ctrl-Z,
// when the terminal's signals are on) stops the process as at a shell
// prompt: the cursor goes below the line, the terminal is handed back and
// the foreground job gets SIGTSTP. When the process continues after a stop
// by default action (the key, or a SIGTSTP, SIGTTIN or SIGTTOU from
// elsewhere), nomajloc_invite and saisie_texte draw the prompt and the line
// again from the start of the row where the cursor stands, nomajloc writes
// the line again from the cursor (then BS back to the cursor position), and
// the entry goes on. Every other control key is a plain key (in raw mode
// Ctrl-C, Ctrl-\ and Ctrl-D are neither signals nor end of input), which the
// profile entries refuse: q or Q and Enter leave a ready-made entry.
#ifndef TAVORIN_TOOLKIT_EDITOR_EDITOR_H_
#define TAVORIN_TOOLKIT_EDITOR_EDITOR_H_

#ifdef __cplusplus
extern "C" {
#endif

// The input history: a ring of ten lines, filled from slot 0 to 9 and then
// from 0 again. A slot whose first byte is NUL is empty. Zero at start.
typedef struct Historique {
  int index_ecriture;  // 0 to 9: the slot the next recorded line goes into.
  int index_parcours;  // 0 to 9: the slot the last browse step landed on.
  char ligne[10][255];  // At most 254 characters and the NUL each.
} Historique;
extern Historique historique;

// Flushes standard output, then reads one byte of standard input with the
// terminal in raw mode for that one read (no echo, no line gathering, no
// translation, Ctrl-C a plain byte 3); inside a line entry it reads in the
// entry's raw mode. Returns the byte, 0 to 255, or -1:
//  - at end of input or when the terminal is gone: feof(stdin) or
//    ferror(stdin) is then true, and every later call returns -1 at once;
//  - when a signal handler installed without SA_RESTART interrupted the
//    wait: errno is EINTR, neither feof(stdin) nor ferror(stdin) is set, and
//    the next call waits again. A handler with SA_RESTART (or a stop and
//    continue) lets the wait go on.
// The settings found at the first successful capture are put back after
// every read. When standard input is not a terminal it only reads. Keys an
// entry read while it awaited the terminal's answer to where its cursor
// stands, and did not use, come first, in the order typed.
int         getch(void);

// The history every entry (the nomajloc family and saisie_texte) records
// into and recalls from, and that init_historique_saisie, ajout_historique
// and parcours_historique act on, is the active one: `historique` until the
// program chooses another. historique_choisit makes `h` the active history
// (NULL: `historique` again) and returns the one active before. `h` must
// stay valid while it is active.
Historique* historique_choisit(Historique* h);

// Writes the lines of `h` to the file `nom`, oldest first, one per line
// (LF), empty slots left out (and a line holding CR or LF, which could not be
// read back). The file is written beside `nom` first (with the mode of the
// file it replaces) and then takes its place, so a failure leaves it as it
// was. Returns 0, or -1 with errno (NULL
// or empty arguments: EINVAL). Writes nothing to the terminal, never ends
// the process.
int         historique_enregistre(const Historique* h, const char* nom);

// Reads such a file into `h`: LF or CR LF ends a line (a last line without
// one counts), empty lines, lines over 254 bytes and lines holding a NUL are
// skipped; `h` then holds the file's last ten lines, in order, as if
// recorded one by one into an empty history. Returns 0, or -1 with errno
// and `h` unchanged (a missing file: ENOENT; NULL arguments: EINVAL).
// Writes nothing to the terminal, never ends the process.
int         historique_charge(Historique* h, const char* nom);

// Empties the history: both indexes 0, every slot empty.
void        init_historique_saisie(void);
// Records `line` in the slot at the write index (a longer line is cut to 254
// characters), advances the write index and sets the browse index to it.
// A null pointer records nothing.
void        ajout_historique(const char* line);
// Moves the browse index by `step` (-1 older slot, +1 newer slot, -9 slot 0,
// +9 slot 9), clamped to the slots, skipping empty ones, and returns the
// text of the slot it lands on: empty when the history is empty. The pointer
// is into the history: copy the text before the history changes.
const char* parcours_historique(int step);

// Reads one line from the keyboard into `target` (at least 255 bytes) and
// returns `target`. `profile` 1 to 6 selects which keys are accepted and what
// they give; any other value acts as 1. Arrows, Home, End, Backspace and
// Delete edit; up, down, page up and page down recall history lines; other
// escape sequences and characters outside the table do nothing. Enter (a
// line feed too when standard input is not a terminal), or end of input,
// ends the line: a line end is written, once the terminal
// has its usual settings again, and a non-empty line is recorded in the
// history. A key that would make the line longer than 254 characters is
// refused in silence. When a handler without SA_RESTART interrupts the wait
// for a key, the entry ends at once the same way: the line typed so far is
// returned (and recorded), neither lost nor waited on, so that the program
// can act on what its handler noted; stdin shows neither end nor error, and
// the next entry waits for keys again.
//
// nomajloc shows the line on one screen row from wherever the caller left
// the cursor, moving the cursor with BS and by writing characters again, and
// writes no escape sequence; it cannot know where the row starts, so a line
// that passes the right margin is not shown true. It stays so: its bytes are
// a contract of their own. Use nomajloc_invite for a line that may be long.
char*       nomajloc(char* target, int profile);

// Writes the prompt `invite` (through the accent hook, as putsacc: at most
// 254 of its bytes; null is an empty prompt), then runs nomajloc's entry:
// the same keys, key filter, history, limits, signals, end of input and
// result. The prompt is taken to start a row: the caller ends what it wrote
// before with a line end, or the prompt begins with one (its last row is
// what follows its last line end; an accented letter takes one column).
// When standard output is a terminal, its width is learnt (TIOCGWINSZ, 80
// when it reports 0) and the screen shows the prompt and the line as stored,
// wrapped at the width, the cursor on the character at the cursor position
// (after a line that ends at the right margin, at the start of the next
// row), after every key; a line that reaches the bottom of the screen
// scrolls it. Enter, wherever the cursor is, puts the line end after the
// line's last row. While the prompt and the line fit on one row, every key
// writes exactly what nomajloc writes; past it, the line is drawn again with
// cursor up, down and forward, carriage return and erase to the end of the
// screen (ESC [ n A, ESC [ n B, ESC [ n C, CR, ESC [ J), which xterm, tmux,
// screen and the Linux console all understand. A change of the window's
// size (SIGWINCH) during the entry draws the prompt and the line again at
// the new width from where they now stand: the entry asks the terminal
// where its cursor is (ESC [ 6 n, answered by ESC [ row ; column R within
// 100 ms; keys typed meanwhile are kept, in order), which tells whether the
// terminal wrapped its rows again (tmux: rows it moved into its scrollback
// stay there, once) or cut them (xterm), so that no row above the prompt is
// overwritten or copied; a terminal that does not answer is taken to have
// wrapped them again. The entry goes on, whatever the flags of the
// program's SIGWINCH handler, which still runs as the program set it, with
// the terminal in its usual settings. On a UTF-8 terminal characters take
// their screen width (2 for wide ones, 0 for combining marks), in the
// prompt too. When standard output is not a
// terminal, the prompt is written and the entry is exactly nomajloc's.
// Not for a line taller than the screen: the rows scrolled off the top
// cannot be drawn again.
char*       nomajloc_invite(const char* invite, char* target, int profile);

// A line entry for text (a name, a word, a sentence). Writes `invite` as
// nomajloc_invite does, then edits a line on the same screen model (wide
// characters at their width, resizes, Ctrl-Z, end of input and signals as
// for nomajloc):
//  - accepted: every character that is not a control, stored as typed. In
//    a UTF-8 locale each valid UTF-8 character whole (C0 controls, DEL,
//    U+0080 to U+009F and invalid bytes refused); in any other locale the
//    bytes 0x20 to 0x7E and 0xA0 to 0xFF. At most 254 bytes: a character
//    that does not fit whole is refused. q and Q are letters like any other.
//  - Left, Right, Home, End, Backspace and Delete move and delete whole
//    characters (on a UTF-8 terminal a character with its combining marks,
//    an emoji sequence); Up, Down, page up and page down recall from the
//    active history, keeping only what the entry accepts; Ctrl-A, Ctrl-E
//    (start, end), Ctrl-U, Ctrl-K (delete to the start, to the end), Ctrl-W
//    (delete the word before the cursor), Ctrl-Left, Ctrl-Right, Alt-Left,
//    Alt-Right, Alt-b, Alt-f (a word left, right; a word is a run of letters
//    and digits); Enter ends.
// Records the line in the active history unless it is empty, copies it to
// `cible` (at least 255 bytes) and returns `cible`.
// When standard input is not a terminal: writes the prompt, reads one line
// (LF, or CR LF, ends it), keeps the characters the rule above accepts and
// drops the rest, keeps the first 254 bytes (no character cut) and reads
// and drops the rest of that line; writes the line kept and a line end; at
// end of input with nothing read, the line is empty. When standard output
// is not a terminal, nothing is echoed while keys are typed and the line
// is written once, at Enter.
char*       saisie_texte(const char* invite, char* cible);

// Reserved results of chiffre_lettre.
enum { CHIFFRE_QUITTER = -12345678, CHIFFRE_VIDE = 12345678 };
// Reads a whole number in profile 1 (digits, q, Q) into chfunc. Returns
// CHIFFRE_QUITTER when the line holds q or Q, CHIFFRE_VIDE when it is empty,
// otherwise the number read like atoi (leading spaces, a sign, digits up to
// the first other character, 0 when none) but clamped to the int range. A
// typed 12345678 cannot be told from an empty line.
int         chiffre_lettre(void);

// The five line entries: each reads a line into `target` (at least 255
// bytes) in its own profile and returns `target`. A line that holds q or Q
// ends the process at once with status 0 and no message, after the line was
// recorded in the history. Characters typing can give:
//   des (2):                 digits, d, space
//   attaque (3):             digits, + - /
//   calc (4):                digits, + - * / ( ) . ! E F
//   interpret_calc (5):      digits, + - * / ( ) .
//   gestion_combattant (6):  digits, M N R S m n r s
// A line recalled from the history keeps its characters, so it may hold any
// character of any profile.
char*       nomajloc_des(char* target);
char*       nomajloc_attaque(char* target);
char*       nomajloc_calc(char* target);
char*       nomajloc_interpret_calc(char* target);
char*       nomajloc_gestion_combattant(char* target);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // TAVORIN_TOOLKIT_EDITOR_EDITOR_H_
