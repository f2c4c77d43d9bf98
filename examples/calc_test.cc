#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "testing/terminal_session.h"
#include "testing/tmux_screen.h"

namespace {

using tavorin::testing::Dialogue;
using tavorin::testing::RunChild;
using tavorin::testing::TmuxScreen;
using tavorin::testing::TerminalSession;

const char kGreeting[] =
    "Calculatrice: tapez une expression puis Entr\xe9" "e, ou q pour quitter.\n";

TEST(CalcExample, ShowsEachValueUntilQ) {
  auto session = TerminalSession::Exec({TAVORIN_CALC_EXAMPLE});
  ASSERT_NE(session, nullptr);
  Dialogue dialogue(*session);
  ASSERT_TRUE(dialogue.Answer("> ", "(1+2)*3\r"));
  ASSERT_TRUE(dialogue.See("(1+2)*3\n= 9\n"));
  ASSERT_TRUE(dialogue.Answer("> ", "1,5/4\r"));  // the comma key gives "."
  ASSERT_TRUE(dialogue.See("1.5/4\n= 0.375\n"));
  ASSERT_TRUE(dialogue.Answer("> ", "0.1+0.2\r"));
  ASSERT_TRUE(dialogue.See("0.1+0.2\n= 0.3\n"));
  // An error: a caret under the place, the message, and no pause.
  ASSERT_TRUE(dialogue.Answer("> ", "1/0\r"));
  ASSERT_TRUE(dialogue.See("1/0\n   ^ Division par z\xe9ro\n"));
  ASSERT_TRUE(dialogue.Answer("> ", "2*(3+4)-1\r"));
  ASSERT_TRUE(dialogue.See("2*(3+4)-1\n= 13\n"));
  ASSERT_TRUE(dialogue.Answer("> ", "\r"));  // an empty line shows nothing
  ASSERT_TRUE(dialogue.See("\n> "));
  ASSERT_TRUE(session->WaitForRawMode());
  ASSERT_TRUE(session->Send("q\r"));
  EXPECT_EQ(0, session->Wait());
  EXPECT_TRUE(session->SettingsAsFound());
}

// On a screen 30 columns wide a line of more than 28 characters takes two
// rows: the caret goes under its place on the last row (here the end of
// the line), and a place on the first row is given by its column.
TEST(CalcExample, PlacesTheCaretUnderAWrappedLine) {
  auto screen = TmuxScreen::Start({TAVORIN_CALC_EXAMPLE}, 30, 24, "C.UTF-8");
  ASSERT_NE(screen, nullptr);
  const std::string greeting =
      "Calculatrice: tapez une expres\nsion puis Entr\xc3\xa9" "e, ou q pour qu\nitter.\n";
  ASSERT_TRUE(screen->WaitFor(greeting + ">", 2, 3));
  ASSERT_TRUE(screen->WaitForRawMode());
  ASSERT_TRUE(screen->Type("1+2+3+4+5+6+7+8+9+10+11+12+13+(\r"));
  ASSERT_TRUE(screen->WaitFor(greeting +
                                  "> 1+2+3+4+5+6+7+8+9+10+11+12+1\n"
                                  "3+(\n"
                                  "   ^ Op\xc3\xa9rande manquant\n"
                                  ">",
                              2, 6));
  ASSERT_TRUE(screen->WaitForRawMode());
  ASSERT_TRUE(screen->Type("1)+2+3+4+5+6+7+8+9+10+11+12+13+1\r"));
  ASSERT_TRUE(screen->WaitFor(greeting +
                                  "> 1+2+3+4+5+6+7+8+9+10+11+12+1\n"
                                  "3+(\n"
                                  "   ^ Op\xc3\xa9rande manquant\n"
                                  "> 1)+2+3+4+5+6+7+8+9+10+11+12+\n"
                                  "13+1\n"
                                  "colonne 2: Parenth\xc3\xa8se ferm\xc3\xa9" "e s\n"
                                  "ans parenth\xc3\xa8se ouverte\n"
                                  ">",
                              2, 10));
}

// The example with its input piped from a script and its output captured:
// every line is answered in turn, an error included, and nothing waits.
TEST(CalcExample, AnswersEachLineOfAScript) {
  struct Script {
    std::string input;
    std::string output;  // after the greeting
    int status;
  };
  const std::vector<Script> scripts = {
      {"1/0\n3*3\n2*(3+4)-1\n",
       "> 1/0\n   ^ Division par z\xe9ro\n> 3*3\n= 9\n> 2*(3+4)-1\n= 13\n> \n", 0},
      {"(2)3\r\n1234567.89*100\r\n2*(3+\r\n-0\r\n",
       "> (2)3\n     ^ Op\xe9rateur attendu\n> 1234567.89*100\n= 123456789\n"
       "> 2*(3+\n       ^ Op\xe9rande manquant\n> -0\n= -0\n> \n",
       0},
      // The comma key gives "."; a line of q ends the script.
      {"1,5*3\n1)\nq\n4\n",
       "> 1.5*3\n= 4.5\n> 1)\n   ^ Parenth\xe8se ferm\xe9" "e sans parenth\xe8se ouverte\n> q\n",
       0},
  };
  for (const Script& script : scripts) {
    auto result = RunChild(
        [] {
          setenv("LC_ALL", "C", 1);
          execl(TAVORIN_CALC_EXAMPLE, TAVORIN_CALC_EXAMPLE, static_cast<char*>(nullptr));
          return 127;
        },
        script.input);
    EXPECT_EQ(script.status, result.status) << script.input;
    EXPECT_EQ(kGreeting + script.output, result.out) << script.input;
    EXPECT_EQ("", result.err);
  }
}

}  // namespace
