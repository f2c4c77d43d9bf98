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
// switching. Not nested: one entry, one session. With `follow_size`,
// SIGWINCH is taken over too: the program's handler for it runs as for the
// other signals, a wait for a key it interrupts returns -1 with errno EINTR,
// and take_size_change() tells of it.
void begin_raw_entry(bool follow_size = false);
// Ends it: the initial settings and the program's signal dispositions are
// back. Does nothing when no reading goes on (a signal handler of the program
// may have left the reading through siglongjmp).
void end_raw_entry();
// Whether a reading goes on.
bool raw_entry_in_progress();
// Whether the window's size changed since the last call (in a reading that
// follows it); clears the note.
bool take_size_change();

// The two changes of hands, for the signal handler; the caller blocks the
// taken signals around each.
void enter_raw_mode();
void leave_raw_mode();

// For tests only, null otherwise: called as a reading ends, between the
// settings put back and the dispositions handed back, to send a signal at the
// very moment a race would need.
extern void (*end_of_reading_hook)();

}  // namespace tavorin::editor

#endif  // TAVORIN_TOOLKIT_EDITOR_RAW_SESSION_H_
