// How the program ends on a failure it has just told the user about.
#ifndef TAVORIN_APP_FATAL_H_
#define TAVORIN_APP_FATAL_H_

namespace tavorin {

// Pauses (one Enter) so that the user can read the message just written,
// then ends the process with status 1, which flushes standard output.
[[noreturn]] void pause_then_fail();

}  // namespace tavorin

#endif  // TAVORIN_APP_FATAL_H_
