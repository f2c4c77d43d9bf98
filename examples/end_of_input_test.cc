#include <fcntl.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "testing/pty_session.h"

namespace {

using tavorin::testing::PtySession;

struct EndCase {
  const char* name;
  std::vector<std::string> argv;
  std::string input;      // all of standard input, then its end
  std::string last;       // what the output ends with
  int status;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ExampleAtEndOfInput : public ::testing::TestWithParam<EndCase> {};

// Each example, its output on a terminal and its input ending (possibly in
// the middle of a line), stops there with a few lines of output instead of
// prompting without end. A line typed before the end is still handled.
TEST_P(ExampleAtEndOfInput, StopsThere) {
  const EndCase& c = GetParam();
  auto session = PtySession::Run([&c] {
    int keys[2];
    if (pipe(keys) != 0) return 2;
    if (write(keys[1], c.input.data(), c.input.size()) != static_cast<ssize_t>(c.input.size())) {
      return 3;
    }
    close(keys[1]);
    dup2(keys[0], 0);
    close(keys[0]);
    std::vector<char*> argv;
    for (const std::string& arg : c.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    return 127;
  });
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->Wait(), c.status);
  const std::string& out = session->output();
  EXPECT_LT(out.size(), 1000u) << out.substr(0, 1000);
  ASSERT_GE(out.size(), c.last.size()) << out;
  EXPECT_EQ(out.substr(out.size() - c.last.size()), c.last) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleAtEndOfInput,
    ::testing::Values(
        EndCase{"CalcNothing", {TAVORIN_CALC_EXAMPLE}, "", "> \n", 0},
        EndCase{"CalcAfterALine", {TAVORIN_CALC_EXAMPLE}, "2*3\r", "= 6\n> \n", 0},
        EndCase{"CalcInsideALine", {TAVORIN_CALC_EXAMPLE}, "2*3\r4*5", "= 6\n> 4*5\n= 20\n", 0},
        // Lines of a script, whatever their line ends, are one entry each.
        EndCase{"CalcPipedLf", {TAVORIN_CALC_EXAMPLE}, "1+1\n2+2\n", "= 2\n> 2+2\n= 4\n> \n", 0},
        EndCase{"CalcPipedCrLf", {TAVORIN_CALC_EXAMPLE}, "1+1\r\n2+2\r\n",
                "> 1+1\n= 2\n> 2+2\n= 4\n> \n", 0},
        EndCase{"CalcPipedCr", {TAVORIN_CALC_EXAMPLE}, "1+1\r2+2\r", "> 1+1\n= 2\n> 2+2\n= 4\n> \n",
                0},
        EndCase{"ProfilesNothing", {TAVORIN_PROFILES_EXAMPLE}, "", ": \n", 0},
        EndCase{"ProfilesInsideALine", {TAVORIN_PROFILES_EXAMPLE}, "4\r(1,5)*2",
                "Lu : [(1.5)*2]\nHexa : 28 31 2E 35 29 2A 32\n\n", 0},
        // The listing reads no input, except for the key its failure waits for.
        EndCase{"ListingFailure", {TAVORIN_LISTING_EXAMPLE, "/nonexistent/tavorin"}, "", "...",
                1}),
    [](const ::testing::TestParamInfo<EndCase>& param_info) { return param_info.param.name; });

}  // namespace
