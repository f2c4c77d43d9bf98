// The raw session of the key reader, shared by getch and the line editor: the
// terminal stays raw for the whole of one line entry, so that no key typed
// between two reads reaches the terminal's own line processing (a carriage
// return turned into a line feed, a key echoed by the terminal).
#ifndef TAVORIN_TOOLKIT_EDITOR_RAW_SESSION_H_
#define TAVORIN_TOOLKIT_EDITOR_RAW_SESSION_H_

namespace tavorin::editor {

// Starts a reading of keys (not nested): flushes standard output, captures
// the settings at the first call that finds a terminal, catches the ending
// and stopping signals and applies raw mode. With `follow_size` SIGWINCH is
// caught too and ends a wait for a key (take_size_change); with
// `follow_stops` (a line entry) so does a default stop, once the process
// continues (take_continue).
void begin_raw_entry(bool follow_size = false, bool follow_stops = false);
// Ends it: the initial settings and the program's signal dispositions are
// back. Does nothing when no reading goes on (a signal handler of the program
// may have left the reading through siglongjmp).
void end_raw_entry();
// Whether a reading goes on.
bool raw_entry_in_progress();
// Whether the window's size changed since the last call (in a reading that
// follows it); clears the flag.
bool take_size_change();
// Whether the process was stopped and continued since the last call (in a
// reading that follows stops); clears the flag.
bool take_continue();

// In a reading that follows the window's size, with nothing buffered in
// stdin: waits until standard input can be read (1), or a change of size
// or a stop and continue happened (0: take_size_change or take_continue
// tells which; none is lost between the check and the wait), or a handler
// of the program that does not restart reads interrupted it (-1).
int wait_for_input();

// The terminal's suspend character (VSUSP, Ctrl-Z) as found at the first
// capture, or -1 when the terminal would not act on it (none set, or its
// signals off).
int suspend_character();
// Stops the process as the terminal's suspend key does, during a reading.
void suspend();

// Switch the terminal settings and signal dispositions to the reader's and
// back, for the signal handler too; the caller blocks the caught signals.
void enter_raw_mode();
void leave_raw_mode();

// The bytes read while the terminal was asked where its cursor stands that
// were not its answer: getch returns them first, in the order they came,
// in this entry or any later reading. read_input_byte is getch without
// them, for the asking itself; queue_room tells how many more fit.
void queue_input(int byte);
bool input_queued();
int queue_room();
int take_queued_input();  // the first queued byte; only when input_queued()
int read_input_byte();

}  // namespace tavorin::editor

#endif  // TAVORIN_TOOLKIT_EDITOR_RAW_SESSION_H_
