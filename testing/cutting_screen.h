// A program in a terminal emulator that cuts its rows on a resize instead of
// wrapping them again, as xterm does (testing/cutting_terminal.py, on
// Debian's python3-pyte): its rows and cursor, like TmuxScreen's. It answers
// the cursor position when asked, unless told to be silent.
#ifndef TAVORIN_TESTING_CUTTING_SCREEN_H_
#define TAVORIN_TESTING_CUTTING_SCREEN_H_

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "testing/tmux_screen.h"

namespace tavorin::testing {

class CuttingScreen {
 public:
  // Runs `argv` (argv[0] a path) in a window of `width` x `height`, with
  // LC_ALL `locale`, TERM, HOME and SHELL set and nothing else inherited
  // but PATH. Null when the emulator cannot start.
  static std::unique_ptr<CuttingScreen> Start(const std::vector<std::string>& argv, int width,
                                              int height, const std::string& locale = "C.UTF-8");
  ~CuttingScreen();

  bool Type(std::string_view bytes);
  // Gives the window a new width, its rows cut or padded; the program gets
  // SIGWINCH.
  bool Resize(int width);
  // From now on the cursor position is not answered.
  bool Silent();
  bool WaitForRawMode(int timeout_ms = 10000);
  Shown Now();
  // The same: this terminal keeps no rows above the screen.
  Shown All() { return Now(); }
  ::testing::AssertionResult WaitFor(std::string_view rows, int x, int y,
                                     int timeout_ms = 10000);

 private:
  CuttingScreen() = default;
  bool Command(const std::string& line);
  bool ReadLine(std::string* line);

  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  std::string buffered_;
};

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_CUTTING_SCREEN_H_
