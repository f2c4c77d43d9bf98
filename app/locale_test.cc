// The whole dialogue of tavorin on a real terminal, under one locale
// environment after another: the French texts come out in Latin-1, or in
// UTF-8 when the locale names UTF-8. The file contents are echoed as read,
// but for a line that is not UTF-8 on a UTF-8 terminal: its bytes are
// Latin-1 letters, shown as such.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/tavorin_dialogue.h"
#include "testing/temp_dir.h"

namespace {

using namespace tavorin::testing;

// One locale environment: variables set over an environment where none of
// the three is set, and whether the terminal is then taken as UTF-8.
struct Locale {
  const char* why;
  std::vector<std::string> set;
  bool utf8;
};

// Runs the dialogue in `dir` under `locale` and returns everything written.
std::string converse(const TempDir& dir, const Locale& locale, const std::string& first,
                     const std::string& second) {
  PtyOptions options =
      PtyOptions().Cwd(dir.path()).Unset({"LC_ALL", "LC_CTYPE", "LANG"}).Set(locale.set);
  Conversation run = Converse(TAVORIN_PROGRAM, options, first, second, locale.utf8);
  EXPECT_NE(-1, run.status);
  return run.output;
}

TEST(TavorinLocale, WritesEveryTextInTheTerminalsCharset) {
  const Locale locales[] = {
      {"LC_ALL=C.UTF-8", {"LC_ALL=C.UTF-8"}, true},
      {"LANG=fr_FR.UTF-8 alone", {"LANG=fr_FR.UTF-8"}, true},
      {"LC_CTYPE=en_US.utf8 over LANG=C", {"LANG=C", "LC_CTYPE=en_US.utf8"}, true},
      {"a UTF-8 locale that is not installed", {"LANG=xx_YY.UTF-8"}, true},
      {"LC_ALL=C over a UTF-8 LANG", {"LANG=fr_FR.UTF-8", "LC_ALL=C"}, false},
      {"no variable at all", {}, false},
      {"LANG=fr_FR.ISO-8859-1", {"LANG=fr_FR.ISO-8859-1"}, false},
  };
  TempDir dir;
  dir.Write("a.txt", "un\ndeux\n");
  dir.Write("b.txt", "un\nDEUX\n");
  dir.Write("latin1.txt", "\xe9t\xe9\n");
  dir.Write("latin1b.txt", "\xe9t\xe9 !\n");
  const std::string banner_and_prompts = kBanner + kFirstPrompt + kSecondPrompt;
  // A name typed at a UTF-8 terminal, and the same name in Latin-1.
  const std::string utf8_name = "r\xc3\xa9sum\xc3\xa9.txt";
  const std::string latin1_name = "r\xe9sum\xe9.txt";
  const std::string failure = "\n!!! Une erreur est survenue durant l'ouverture du fichier ";

  for (const Locale& locale : locales) {
    auto shown = [&](const std::string& latin1) { return locale.utf8 ? Utf8(latin1) : latin1; };
    EXPECT_EQ(shown(banner_and_prompts) + "un\nun\ndeux\nDEUX\n" +
                  shown("^ colonne 1\nLes lignes 2 des fichiers sont diff\xe9rentes!..."),
              converse(dir, locale, "a.txt", "b.txt"))
        << locale.why;
    EXPECT_EQ(shown(banner_and_prompts) + "un\nun\ndeux\ndeux\n" +
                  shown("\n2 lignes scann\xe9" "es\nLes deux fichiers sont identiques\n..."),
              converse(dir, locale, "a.txt", "a.txt"))
        << locale.why;
    // A Latin-1 file reads as Latin-1 on a UTF-8 terminal too; the marker
    // counts its bytes.
    EXPECT_EQ(shown(banner_and_prompts) + shown("\xe9t\xe9\n\xe9t\xe9 !\n") +
                  shown("   ^ colonne 4\nLes lignes 1 des fichiers sont diff\xe9rentes!..."),
              converse(dir, locale, "latin1.txt", "latin1b.txt"))
        << locale.why;
    // A UTF-8 name is shown as typed in every locale; a Latin-1 name is
    // converted for a UTF-8 terminal.
    EXPECT_EQ(shown(banner_and_prompts) + failure + utf8_name + ", en mode r...",
              converse(dir, locale, utf8_name, "a.txt"))
        << locale.why;
    EXPECT_EQ(shown(banner_and_prompts) + failure + shown(latin1_name) + ", en mode r...",
              converse(dir, locale, latin1_name, "a.txt"))
        << locale.why;
  }
}

}  // namespace
