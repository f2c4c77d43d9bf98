#include <stdio.h>

#include <string>

#include "gtest/gtest.h"
#include "testing/terminal_session.h"
#include "toolkit/calc/calc.h"

namespace {

using tavorin::testing::Dialogue;
using tavorin::testing::TerminalSession;

// The line the example would show for `value`.
std::string Shown(float value) {
  char line[32];
  snprintf(line, sizeof line, "= %.9g", static_cast<double>(value));
  return line;
}

TEST(CalcExample, ShowsEachValueUntilQ) {
  auto session = TerminalSession::Exec({TAVORIN_CALC_EXAMPLE});
  ASSERT_NE(session, nullptr);
  Dialogue dialogue(*session);
  ASSERT_TRUE(dialogue.Answer("> ", "(1+2)*3\r"));
  ASSERT_TRUE(dialogue.See("(1+2)*3\n= 9\n"));
  ASSERT_TRUE(dialogue.Answer("> ", "1,5/4\r"));  // the comma key gives "."
  ASSERT_TRUE(dialogue.See("1.5/4\n= 0.375\n"));
  ASSERT_TRUE(dialogue.Answer("> ", "1/0\r"));
  ASSERT_TRUE(dialogue.See("1/0\nErreur: Division par 0 !!!\n..."));
  ASSERT_TRUE(session->Send("\r"));  // the pause waits for a key
  ASSERT_TRUE(dialogue.Answer("> ", "\r"));  // an empty line shows nothing
  ASSERT_TRUE(dialogue.See("\n> "));
  EXPECT_EQ(std::string::npos, session->output().find(Shown(CALC_VIDE))) << session->output();
  ASSERT_TRUE(session->WaitForRawMode());
  ASSERT_TRUE(session->Send("q\r"));
  EXPECT_EQ(0, session->Wait());
  EXPECT_TRUE(session->SettingsAsFound());
}

}  // namespace
