// The editor's test seams: variables that only its tests and its fuzz target
// set. Each does nothing at its default, so the program never touches them.
#ifndef TAVORIN_TOOLKIT_EDITOR_TEST_SEAMS_H_
#define TAVORIN_TOOLKIT_EDITOR_TEST_SEAMS_H_

namespace tavorin::editor {

// When above 0, the width the editor uses in place of the terminal's, even
// when standard output is not a terminal (screen.cc). Default 0.
extern int forced_width;

// When not null, called as a reading ends, after the terminal settings are
// put back and before the signal dispositions are (raw_key.cc): a test sends
// a signal there. Default null.
extern void (*end_of_reading_hook)();

}  // namespace tavorin::editor

#endif  // TAVORIN_TOOLKIT_EDITOR_TEST_SEAMS_H_
