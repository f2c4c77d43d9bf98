// The locale rule behind terminal_utf8(), as a pure function for tests.
#ifndef TAVORIN_TOOLKIT_CONSOLE_CHARSET_INTERNAL_H_
#define TAVORIN_TOOLKIT_CONSOLE_CHARSET_INTERNAL_H_

namespace tavorin {

// True when the first of the three values that is set and not empty names
// the UTF-8 codeset ("C.UTF-8", "fr_FR.utf8", "en_US.UTF-8@euro", any case).
// Null stands for an unset variable.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace tavorin

#endif  // TAVORIN_TOOLKIT_CONSOLE_CHARSET_INTERNAL_H_
