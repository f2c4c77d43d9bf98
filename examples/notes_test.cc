// The note-taking example: notes typed at a terminal land in the file, a
// second run recalls the first run's notes from its history file, and
// notes read from a pipe are taken line by line; `-l` lists the notes files
// of a tree in name order, their names unable to drive the terminal.
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "gtest/gtest.h"
#include "testing/pty_session.h"
#include "testing/temp_dir.h"
#include "testing/terminal_session.h"

namespace {

using tavorin::testing::Dialogue;
using tavorin::testing::PtyOptions;
using tavorin::testing::PtySession;
using tavorin::testing::ReadFile;
using tavorin::testing::TempDir;
using tavorin::testing::TerminalSession;

const char kPrompt[] = "Note (Entr\xc3\xa9" "e seule pour finir) : ";

TEST(NotesExample, KeepsNotesAndRecallsThoseOfTheRunBefore) {
  TempDir dir;
  const std::string notes = dir.path() + "/notes.txt";
  const PtyOptions options = PtyOptions().Set({"LC_ALL=C.UTF-8"});
  {
    auto session = TerminalSession::Exec({TAVORIN_NOTES_EXAMPLE, notes}, options);
    ASSERT_NE(session, nullptr);
    Dialogue dialogue(*session);
    // The entry draws its prompt again as keys come: the line end written
    // after Enter tells that the next prompt is the next entry's.
    ASSERT_TRUE(dialogue.Answer(kPrompt, "caf\xc3\xa9 \xe6\x97\xa5\r"));
    ASSERT_TRUE(dialogue.See("\n"));
    ASSERT_TRUE(dialogue.Answer(kPrompt, "quitter ? non\r"));
    ASSERT_TRUE(dialogue.See("\n"));
    ASSERT_TRUE(dialogue.Answer(kPrompt, "\r"));
    EXPECT_EQ(session->Wait(), 0);
    EXPECT_NE(session->output().find("2 note(s) ajout\xc3\xa9" "e(s)"), std::string::npos);
    EXPECT_TRUE(session->SettingsAsFound());
  }
  EXPECT_EQ(ReadFile(notes), "caf\xc3\xa9 \xe6\x97\xa5\nquitter ? non\n");
  EXPECT_EQ(ReadFile(notes + ".historique"), "caf\xc3\xa9 \xe6\x97\xa5\nquitter ? non\n");
  {
    auto session = TerminalSession::Exec({TAVORIN_NOTES_EXAMPLE, notes}, options);
    ASSERT_NE(session, nullptr);
    Dialogue dialogue(*session);
    ASSERT_TRUE(dialogue.Answer(kPrompt, "\x1b[A\x1b[A!\r"));
    ASSERT_TRUE(dialogue.See("\n"));
    ASSERT_TRUE(dialogue.Answer(kPrompt, "\r"));
    EXPECT_EQ(session->Wait(), 0);
  }
  EXPECT_EQ(ReadFile(notes), "caf\xc3\xa9 \xe6\x97\xa5\nquitter ? non\ncaf\xc3\xa9 \xe6\x97\xa5!\n");
}

TEST(NotesExample, TakesNotesFromAPipe) {
  TempDir dir;
  const std::string notes = dir.path() + "/notes.txt";
  auto session = PtySession::Exec({TAVORIN_NOTES_EXAMPLE, notes},
                                  PtyOptions().Set({"LC_ALL=C"}).PipedInput("un\r\ndeux\n"));
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->Wait(), 0);
  EXPECT_EQ(ReadFile(notes), "un\ndeux\n");
  EXPECT_NE(session->output().find("2 note(s) ajout\xe9" "e(s)"), std::string::npos)
      << session->output();
}

// The listing as the terminal shows it, line ends as written.
std::string WithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

TEST(NotesExample, ListsTheNotesFilesOfATreeInNameOrder) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir.path() + "/sub").c_str(), 0700), 0);
  for (const char* name : {"a.txt", "B.TXT", "z.md", "sub/c.txt", "esc\x1b[31m.txt"}) {
    dir.Write(name, "note\n");
  }
  auto session = PtySession::Exec({TAVORIN_NOTES_EXAMPLE, "-l", dir.path() + "/"},
                                  PtyOptions().Set({"LC_ALL=C"}));
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->Wait(), 0);
  const std::string& d = dir.path();
  EXPECT_EQ(WithoutCarriageReturns(session->output()),
            "  1. " + d + "/B.TXT\n  2. " + d + "/a.txt\n  3. " + d + "/esc^[[31m.txt\n  4. " + d +
                "/sub/c.txt\n4 fichier(s) de notes\n");
}

TEST(NotesExample, SaysWhenTheTreeCannotBeWalked) {
  TempDir dir;
  auto session = PtySession::Exec({TAVORIN_NOTES_EXAMPLE, "-l", dir.path() + "/absent"},
                                  PtyOptions().Set({"LC_ALL=C"}));
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->Wait(), 1);
  EXPECT_NE(session->output().find("Impossible de parcourir " + dir.path() + "/absent"),
            std::string::npos)
      << session->output();
}

}  // namespace
