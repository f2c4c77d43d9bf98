// Linked into the test binary: before any test runs, the locale environment
// becomes plain C (LC_ALL=C, no LC_CTYPE, no LANG), so that the toolkit talks
// Latin-1 in the test process and in every child it starts, whatever locale
// the tests were started in. A test that wants a UTF-8 terminal sets its
// own variables in the child, before the child's first output.
#include <stdlib.h>

namespace {

struct Latin1Locale {
  Latin1Locale() {
    setenv("LC_ALL", "C", 1);
    unsetenv("LC_CTYPE");
    unsetenv("LANG");
  }
};

const Latin1Locale latin1_locale;

}  // namespace
