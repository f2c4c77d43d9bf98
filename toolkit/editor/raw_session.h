// The raw session of the key reader, shared by getch and the line editor: the
// terminal stays raw for the whole of one line entry, so that no key typed
// between two reads reaches the terminal's own line processing (a carriage
// return turned into a line feed, a key echoed by the terminal).
#ifndef TAVORIN_TOOLKIT_EDITOR_RAW_SESSION_H_
#define TAVORIN_TOOLKIT_EDITOR_RAW_SESSION_H_

namespace tavorin::editor {

// Starts a reading of keys: standard output is flushed, the settings are
// captured at the first call that finds a terminal, the ending and stopping
// signals are taken over and raw mode applied. getch then reads in it without
// switching. Not nested: one entry, one session. With `suit_la_taille`,
// SIGWINCH is taken over too: the program's handler for it runs as for the
// other signals, a wait for a key it interrupts returns -1 with errno EINTR,
// and prend_changement_de_taille() tells of it.
void debut_saisie_brute(bool suit_la_taille = false);
// Ends it: the initial settings and the program's signal dispositions are
// back. Does nothing when no reading goes on (a signal handler of the program
// may have left the reading through siglongjmp).
void fin_saisie_brute();
// Whether a reading goes on.
bool saisie_brute_en_cours();
// Whether the window's size changed since the last call (in a reading that
// follows it); clears the note.
bool prend_changement_de_taille();

// The two changes of hands, for the signal handler; the caller blocks the
// taken signals around each.
void entre_en_mode_brut();
void sort_du_mode_brut();

// For tests only, null otherwise: called as a reading ends, between the
// settings put back and the dispositions handed back, to send a signal at the
// very moment a race would need.
extern void (*crochet_fin_de_lecture)();

}  // namespace tavorin::editor

#endif  // TAVORIN_TOOLKIT_EDITOR_RAW_SESSION_H_
