/*
 * Starts tavorin on a pseudo-terminal and plays its whole dialogue there, typing each answer only
 * once its prompt has appeared, and hands back the exit status with everything tavorin wrote.
 */
#include "testing/tavorin_dialogue.h"

#include "gtest/gtest.h"

namespace tavorin::testing {

std::unique_ptr<PtySession> StartTavorin(const std::string& program, const PtyOptions& options,
                                         const std::vector<std::string>& args) {
  // argv[0] must be the program's path, since PtySession::Exec runs it with execv and no PATH
  // search.
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  return PtySession::Exec(argv, options);
}

/* Each answer is sent once its prompt is there, so that the keys never
   reach the program before it reads them. */
Conversation Converse(const std::string& program, const PtyOptions& options,
                      const std::string& first, const std::string& second, bool utf8) {
  // The prompt constants are Latin-1 bytes; on a UTF-8 terminal they are converted with Utf8
  // before being looked for.
  auto shown = [utf8](const std::string& latin1) { return utf8 ? Utf8(latin1) : latin1; };
  auto session = StartTavorin(program, options);
  if (session == nullptr) {
    ADD_FAILURE() << "no terminal for tavorin";
    return {-1, ""};
  }
  EXPECT_TRUE(session->WaitFor(kBanner + shown(kFirstPrompt))) << session->output();
  session->Send(first + "\rignored\r");
  EXPECT_TRUE(session->WaitFor(shown(kSecondPrompt))) << session->output();
  session->Send(second + "\rignored\r");
  EXPECT_TRUE(session->WaitFor("...")) << session->output();
  session->Send("\r");
  // Wait keeps draining the terminal until tavorin ends; after its 10 s default it kills it and
  // the status is -1.
  int status = session->Wait();
  return {status, session->output()};
}

}  // namespace tavorin::testing
