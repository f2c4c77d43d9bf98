// A program in a tmux window of a fixed size, for tests of what a person sees:
// the rows of the screen (capture-pane) and the cursor, as a real terminal
// emulator shows them. Each screen runs its own tmux server, on a socket name
// unique to the test process, with the plain environment a test needs.
#ifndef TAVORIN_TESTING_TMUX_SCREEN_H_
#define TAVORIN_TESTING_TMUX_SCREEN_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"

namespace tavorin::testing {

// What the screen shows: its rows with their trailing blanks cut, joined by
// line feeds, the blank rows at the bottom left out; and the cursor.
struct Shown {
  std::string rows;
  int x = -1;
  int y = -1;
};

class TmuxScreen {
 public:
  // Runs `argv` (argv[0] a path) in a window of `width` x `height` columns
  // and rows, with LC_ALL `locale`, TERM, HOME and SHELL set and nothing
  // else inherited but PATH, `scroll-on-clear off`. Null when tmux cannot
  // start it.
  static std::unique_ptr<TmuxScreen> Start(const std::vector<std::string>& argv, int width,
                                           int height, const std::string& locale = "C.UTF-8");
  ~TmuxScreen();

  // Types `bytes` exactly (send-keys -H).
  bool Type(std::string_view bytes);
  // Gives the window a new width, and returns once the program's terminal
  // has it (the program has then been sent SIGWINCH).
  bool Resize(int width);
  // Waits until the program reads keys in raw mode (its terminal no longer
  // in canonical mode), or `timeout_ms` passes.
  bool WaitForRawMode(int timeout_ms = 10000);
  // What the screen shows now.
  Shown Now();
  // The same with the rows above it that tmux keeps (its history) first;
  // the cursor's row is still counted from the screen's top.
  Shown All();
  // Polls until the screen shows `rows` with the cursor at (x, y), or
  // `timeout_ms` passes; the failure shows what was there last.
  ::testing::AssertionResult WaitFor(std::string_view rows, int x, int y,
                                     int timeout_ms = 10000);

 private:
  explicit TmuxScreen(std::string socket) : socket_(std::move(socket)) {}
  // Runs tmux on this screen's server with `args`; its output in `out`.
  bool Tmux(const std::vector<std::string>& args, std::string* out = nullptr);

  std::string socket_;
  std::vector<std::string> environment_;
  int tty_ = -1;
};

}  // namespace tavorin::testing

#endif  // TAVORIN_TESTING_TMUX_SCREEN_H_
