/*
 * Drives the profiles example at a terminal through two profile choices, each followed by one
 * line, then Enter alone to end; it checks each line's text and hex dump and that the terminal
 * settings come back as found.
 */
#include <string>

#include "gtest/gtest.h"
#include "testing/terminal_session.h"

namespace {

using tavorin::testing::Dialogue;
using tavorin::testing::TerminalSession;

TEST(ProfilesExample, ShowsTheLineOfEachProfileInHex) {
  auto session = TerminalSession::Exec({TAVORIN_PROFILES_EXAMPLE});
  ASSERT_NE(session, nullptr);
  Dialogue dialogue(*session);
  ASSERT_TRUE(dialogue.Answer("Profil (1 \xe0 6, Entr\xe9" "e seule pour finir) : ", "4\r"));
  ASSERT_TRUE(dialogue.Answer("Ligne : ", "(1,5)*2\r"));
  // Later prompts are matched by their start only; 9 lies outside 1 to 6, so the profile 1 notice
  // is expected.
  ASSERT_TRUE(dialogue.Answer("Profil", "9\r"));
  ASSERT_TRUE(dialogue.Answer("Ligne : ", "1q\xc3\xa9\r"));
  ASSERT_TRUE(dialogue.Answer("Profil", "\r"));
  EXPECT_EQ(session->Wait(), 0);
  const std::string& out = session->output();
  // Under profile 4, the comma typed in "(1,5)*2" is expected back as a dot.
  EXPECT_NE(out.find("Lu : [(1.5)*2]\nHexa : 28 31 2E 35 29 2A 32\n"), std::string::npos) << out;
  EXPECT_NE(out.find("(le profil 9 agit comme le profil 1)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Lu : [1q2]\nHexa : 31 71 32\n"), std::string::npos) << out;
  EXPECT_TRUE(session->SettingsAsFound());
}

}  // namespace
