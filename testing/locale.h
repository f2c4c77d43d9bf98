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

#include <string>

#include "toolkit/console/console.h"

namespace tavorin::testing {

inline void UseUtf8Locale() {
  setenv("LC_ALL", "C.UTF-8", 1);
  if (terminal_utf8() != 1) _exit(99);
}

// A Latin-1 text as a UTF-8 terminal is given it: each byte from 0x80 up as
// its two-byte UTF-8 form.
inline std::string Utf8(const std::string& latin1) {
  std::string out;
  for (char c : latin1) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_LOCALE_H_
