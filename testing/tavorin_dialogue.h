// tavorin on a terminal, for the tests of its dialogue: what it writes
// before it reads anything (byte for byte on a Latin-1 terminal), the one
// way the tests start it, and the dialogue a user has with it.
#ifndef TAVORIN_TESTING_TAVORIN_DIALOGUE_H_
#define TAVORIN_TESTING_TAVORIN_DIALOGUE_H_

#include <memory>
#include <string>
#include <vector>

#include "testing/locale.h"  // Utf8, for the texts of a UTF-8 terminal
#include "testing/pty_session.h"

namespace tavorin::testing {

inline const std::string kBanner =
    "</" + std::string(76, '-') + "\\>\n" + "/ " + std::string(76, ' ') + " \\\n" + "|" +
    std::string(11, ' ') + "Programme de comparaison de fichier ASCII ligne par ligne" +
    std::string(9, ' ') + " |\n" + "\\ " + std::string(76, ' ') + " /\n" + "<\\" +
    std::string(76, '-') + "/>\n";
inline const std::string kFirstPrompt = "Nom du premier fichier \xe0 comparer:\n?: ";
inline const std::string kSecondPrompt = "Nom du deuxi\xe8me fichier \xe0 comparer:\n?: ";

// Starts the program `program` (the path of tavorin) with `args` on a new
// terminal set up by `options` (working directory, locale, width, piped
// input...). Null when the terminal cannot be set up.
std::unique_ptr<PtySession> StartTavorin(const std::string& program, const PtyOptions& options,
                                         const std::vector<std::string>& args = {});

// How a dialogue ended: the exit status (-1 when it did not end in time)
// and everything the program wrote.
struct Conversation {
  int status;
  std::string output;
};

// Has the whole dialogue with tavorin, started as StartTavorin does, the
// way a user does at a terminal: waits for the banner and each prompt (in
// UTF-8 when `utf8`), answers each with the name, Enter and Enter once more
// (the line after each name is swallowed), then presses a key at the final
// pause. A prompt that does not come is a test failure.
Conversation Converse(const std::string& program, const PtyOptions& options,
                      const std::string& first, const std::string& second, bool utf8 = false);

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_TAVORIN_DIALOGUE_H_
