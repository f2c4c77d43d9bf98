// What tavorin writes before it reads anything, byte for byte on a Latin-1
// terminal: the banner and the two prompts, for the tests of its dialogue.
#ifndef TAVORIN_TESTING_TAVORIN_DIALOGUE_H_
#define TAVORIN_TESTING_TAVORIN_DIALOGUE_H_

#include <string>

namespace tavorin::testing {

inline const std::string kBanner =
    "</" + std::string(76, '-') + "\\>\n" + "/ " + std::string(76, ' ') + " \\\n" + "|" +
    std::string(11, ' ') + "Programme de comparaison de fichier ASCII ligne par ligne" +
    std::string(9, ' ') + " |\n" + "\\ " + std::string(76, ' ') + " /\n" + "<\\" +
    std::string(76, '-') + "/>\n";
inline const std::string kFirstPrompt = "Nom du premier fichier \xe0 comparer:\n?: ";
inline const std::string kSecondPrompt = "Nom du deuxi\xe8me fichier \xe0 comparer:\n?: ";

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_TAVORIN_DIALOGUE_H_
