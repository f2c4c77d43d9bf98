/*
 * Runs Fuck in a child process and checks its output: a leading newline, ten line ends in all, and
 * a closing "...".
 */
#include <string>

#include "gtest/gtest.h"
#include "testing/child_process.h"
#include "toolkit/console/console.h"

namespace {

using tavorin::testing::RunChild;

TEST(Fuck, DrawsNineLinesThenPauses) {
  auto result = RunChild([] {
    Fuck();
    return 0;
  });
  ASSERT_EQ('\n', result.out[0]);
  int lines = 0;
  for (char c : result.out) lines += c == '\n';
  EXPECT_EQ(10, lines);
  EXPECT_EQ("...", result.out.substr(result.out.size() - 3));
}

}  // namespace
