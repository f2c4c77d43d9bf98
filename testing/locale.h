// The locale of a UTF-8 terminal, for a test's forked child.
//
// The test binary starts in the plain C locale (latin1_locale.cc), and the
// toolkit decides on its charset once per process, at its first output. A
// child that is to talk UTF-8 calls this first; a test process that already
// decided (the whole binary run in one process, not one test per process as
// ctest does) cannot change its mind, and the child ends with status 99.
#ifndef TAVORIN_TESTING_LOCALE_H_
#define TAVORIN_TESTING_LOCALE_H_

#include <stdlib.h>
#include <unistd.h>

#include "toolkit/console/console.h"

namespace tavorin::testing {

inline void UseUtf8Locale() {
  setenv("LC_ALL", "C.UTF-8", 1);
  if (terminal_utf8() != 1) _exit(99);
}

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_LOCALE_H_
