// Which character set the user's terminal speaks, read from the locale
// environment.
//
// The toolkit's texts are stored as Latin-1 bytes; the accent hook and the
// echo of untrusted text need to know whether the terminal expects UTF-8
// instead. The answer comes from the environment alone, the way POSIX
// resolves LC_CTYPE, and setlocale is never called: it would change how a
// host program's own atof, printf and ctype calls behave.
#include <stdlib.h>
#include <string.h>

#include "toolkit/console/charset_internal.h"
#include "toolkit/console/console.h"
#include "toolkit/console/toolkit_internal.h"

namespace tavorin {

namespace {

/* True when `codeset` spells "utf-8" or "utf8" in any case. */
bool names_utf8(const char* codeset, size_t length) {
  char folded[6];
  if (length != 4 && length != 5) return false;
  for (size_t i = 0; i < length; ++i) folded[i] = ascii_lower(codeset[i]);
  return memcmp(folded, "utf8", 4) == 0 ? length == 4
                                        : length == 5 && memcmp(folded, "utf-8", 5) == 0;
}

}  // namespace

/* The first variable that is set and not empty decides, as for LC_CTYPE.
   A locale name is language[_territory][.codeset][@modifier]; the codeset
   is what follows the first "." up to an "@" or the end. */
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* const values[] = {lc_all, lc_ctype, lang};
  const char* name = nullptr;
  for (const char* value : values) {
    if (value != nullptr && value[0] != '\0') {
      name = value;
      break;
    }
  }
  if (name == nullptr) return false;
  const char* dot = strchr(name, '.');
  if (dot == nullptr) return false;
  const char* codeset = dot + 1;
  return names_utf8(codeset, strcspn(codeset, "@"));
}

}  // namespace tavorin

/* Decided once, at the first call: the locale of a running program does not
   change under it, and the answer is asked for on every message. */
int terminal_utf8() {
  static const int utf8 =
      tavorin::locale_is_utf8(getenv("LC_ALL"), getenv("LC_CTYPE"), getenv("LANG")) ? 1 : 0;
  return utf8;
}
