// Files made to forge or hide the verdict, end to end on a real terminal:
// the echo must show their control characters, so that nothing they hold
// moves the cursor, hides text or talks to the terminal, and the true
// marker and verdict are the last thing on the screen.
#include <string>

#include "gtest/gtest.h"
#include "testing/tavorin_dialogue.h"
#include "testing/temp_dir.h"

namespace {

using tavorin::testing::PtyOptions;
using tavorin::testing::TempDir;

const char kUtf8Locale[] = "C.UTF-8";
const char kLatin1Locale[] = "fr_FR.ISO-8859-1";

// Runs tavorin in `dir` under `locale` on "first" and "second", with every
// key typed ahead. Returns the whole output.
std::string run(const TempDir& dir, const char* locale) {
  auto session = tavorin::testing::StartTavorin(
      TAVORIN_PROGRAM, PtyOptions()
                           .Cwd(dir.path())
                           .Unset({"LC_CTYPE", "LANG"})
                           .Set({std::string("LC_ALL=") + locale}));
  session->Send("first\r\rsecond\r\r\r");
  EXPECT_EQ(0, session->Wait(30000));
  return session->output();
}

// Whether a terminal would take any byte of `text` as a control: anything
// below 0x20 but TAB, LF and a CR before LF; DEL; a C1 control.
bool shows_no_control(const std::string& text, bool utf8) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (c == '\t' || c == '\n' || (c == '\r' && next == '\n')) continue;
    if (c < 0x20 || c == 0x7f) return false;
    if (!utf8 && c >= 0x80 && c <= 0x9f) return false;
    if (utf8 && c == 0xc2 && next >= 0x80 && next <= 0x9f) return false;
  }
  return true;
}

TEST(HostileFiles, NeverForgeOrHideTheVerdict) {
  const std::string days = "Lundi\nMardi\n";
  const std::string days_echo = "Lundi\nLundi\nMardi\nMardi\n";
  const std::string x253(253, 'x');
  // The counterfeit verdict lines, each begun by CR and cursor down, then
  // hidden text for what follows.
  const std::string forged =
      "\r\x1b[1B" "2 lignes scann\xe9" "es\r\x1b[1BLes deux fichiers sont identiques"
      "\r\x1b[1B...\x1b[8m\n";
  const std::string forged_shown =
      "^M^[[1B2 lignes scann\xe9" "es^M^[[1BLes deux fichiers sont identiques^M^[[1B...^[[8m\n";
  // The same line on a UTF-8 terminal: its Latin-1 "é" is shown as such.
  const std::string forged_shown_utf8 =
      "^M^[[1B2 lignes scann\xc3\xa9" "es^M^[[1BLes deux fichiers sont identiques^M^[[1B...^[[8m\n";
  struct Case {
    const char* why;
    std::string first;
    std::string second;
    int line;            // The line the verdict names.
    std::string latin1;  // The echo on a Latin-1 terminal.
    std::string utf8;    // The echo on a UTF-8 terminal.
    // What comes between the echo and the verdict.
    std::string marker = "fin du premier fichier\n";
  } cases[] = {
      {"a hidden true verdict after a forged one", days, days + forged, 3,
       days_echo + forged_shown, days_echo + forged_shown_utf8},
      {"cursor up and overwrite", days,
       days + "\x1b[3A\x1b[2K\x1b[1GLes deux fichiers sont identiques\b\b\x1b" "7\n", 3,
       days_echo + "^[[3A^[[2K^[[1GLes deux fichiers sont identiques^H^H^[7\n",
       days_echo + "^[[3A^[[2K^[[1GLes deux fichiers sont identiques^H^H^[7\n"},
      {"carriage returns, the last one at the end of the file", days,
       days + "...\rLes deux fichiers sont identiques   \r", 3,
       days_echo + "...^MLes deux fichiers sont identiques   ^M",
       days_echo + "...^MLes deux fichiers sont identiques   ^M",
       "\nfin du premier fichier\n"},  // the verdict begins a line of its own
      {"hidden and invisible colours", days, days + "\x1b[8m\x1b[30;40m\x1b[38;5;16;48;5;16m\n", 3,
       days_echo + "^[[8m^[[30;40m^[[38;5;16;48;5;16m\n",
       days_echo + "^[[8m^[[30;40m^[[38;5;16;48;5;16m\n"},
      {"window title", days, days + "\x1b]0;identiques\x07\x1b]2;x\x1b\\\n", 3,
       days_echo + "^[]0;identiques^G^[]2;x^[\\\n", days_echo + "^[]0;identiques^G^[]2;x^[\\\n"},
      {"character set switch", days, days + "\x1b(0\x0elqk\x0f\n", 3,
       days_echo + "^[(0^Nlqk^O\n", days_echo + "^[(0^Nlqk^O\n"},
      // On a UTF-8 terminal a line that is not UTF-8 is Windows-1252: 0x9B
      // is the letter "›" there, and the bytes it leaves undefined, 0x9D
      // (the C1 control OSC) among them, are still shown in caret notation.
      {"8-bit CSI, as a byte and as UTF-8", days, days + "\x9b" "8m \xc2\x9b" "2J\n", 3,
       days_echo + "M-^[8m \xc2M-^[2J\n",
       days_echo + "\xe2\x80\xba" "8m \xc3\x82\xe2\x80\xba" "2J\n"},
      {"8-bit OSC", days, days + "\x9d" "0;identiques\x07\n", 3,
       days_echo + "M-^]0;identiques^G\n", days_echo + "M-^]0;identiques^G\n"},
      {"8-bit CSI as UTF-8", days, days + "\xc2\x9b" "2J\n", 3, days_echo + "\xc2M-^[2J\n",
       days_echo + "M-^[2J\n"},
      // Each file's line is shown whole, a text of its own: a C2 ending one
      // file's piece never makes a C1 control with the byte the other file's
      // piece begins with.
      {"a C1 control split between the two files", "Lundi\n" + x253 + "\xc2\n",
       "Lundi\n\x9b" "2J\n", 2, "Lundi\nLundi\n" + x253 + "\xc2\nM-^[2J\n",
       "Lundi\nLundi\n" + x253 + "\xc3\x82\n\xe2\x80\xba" "2J\n", "^ colonne 1\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("first", c.first);
    dir.Write("second", c.second);
    for (bool utf8 : {false, true}) {
      std::string why = std::string(c.why) + (utf8 ? " (UTF-8)" : " (Latin-1)");
      std::string output = run(dir, utf8 ? kUtf8Locale : kLatin1Locale);
      // What follows the second prompt: the echo, then the verdict.
      size_t prompt = output.find("?: ");
      size_t after = prompt == std::string::npos ? prompt : output.find("?: ", prompt + 3);
      ASSERT_NE(std::string::npos, after) << why << ": " << output;
      std::string rest = output.substr(after + 3);
      const std::string& echo = utf8 ? c.utf8 : c.latin1;
      EXPECT_EQ(echo, rest.substr(0, echo.size())) << why;
      std::string verdict = rest.substr(std::min(echo.size(), rest.size()));
      // The true verdict, whole, is the last thing written.
      std::string e_acute = utf8 ? "\xc3\xa9" : "\xe9";
      EXPECT_EQ(c.marker + "Les lignes " + std::to_string(c.line) + " des fichiers sont diff" +
                    e_acute + "rentes!...",
                verdict)
          << why;
      EXPECT_TRUE(shows_no_control(rest, utf8)) << why;
    }
  }
}

}  // namespace
