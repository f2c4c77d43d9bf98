#include <stdio.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "toolkit/console/relaunch_internal.h"

namespace {

// Builds the command text for a command line given as strings.
std::string command_for(std::vector<std::string> args, const std::string& cwd = "/home/moi",
                        const std::string& exe = "/usr/local/bin/prog") {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  std::string command;
  bool built = tavorin::relaunch_command(static_cast<int>(args.size()), argv.data(), cwd, exe,
                                         &command);
  return built ? command : "<none>";
}

// The copy starts where the program was started, by the program's absolute
// path, however that path was given.
TEST(RelaunchCommand, StartsTheProgramByItsPathInTheCallersDirectory) {
  struct Case {
    std::vector<std::string> args;
    std::string command;
    std::string cwd = "/home/moi";
    std::string exe = "/usr/local/bin/prog";
  } cases[] = {
      {{"/opt/outils/prog", "a.txt", "b.txt"},
       "cd \"/home/moi\"; \"/opt/outils/prog\" a.txt b.txt"},
      {{"/opt/outils/prog"}, "cd \"/home/moi\"; \"/opt/outils/prog\" "},
      // A program in the root directory, or a caller there.
      {{"/x"}, "cd \"/home/moi\"; \"/x\" "},
      {{"x"}, "cd \"/home/moi\"; \"/x\" ", "/home/moi", "/x"},
      {{"/opt/prog"}, "cd \"/\"; \"/opt/prog\" ", "/"},
      {{"./prog"}, "cd \"/\"; \"/prog\" ", "/"},
      {{"./prog"}, "cd \"/home/moi\"; \"/home/moi/prog\" "},
      {{"/opt/prog", "swxterm"}, "cd \"/home/moi\"; \"/opt/prog\" "},
      {{"/opt/prog", "swxterm", "x", "y"}, "cd \"/home/moi\"; \"/opt/prog\" x y"},
      {{"/opt/prog", "x", "y"}, "cd \"/home/moi\"; \"/opt/prog\" x y"},
      {{"/opt/prog", "swxterm", "swxterm"}, "cd \"/home/moi\"; \"/opt/prog\" swxterm"},
      {{"/opt/prog", "SWXTERM"}, "cd \"/home/moi\"; \"/opt/prog\" SWXTERM"},
      {{"/opt/prog", "swxterm2"}, "cd \"/home/moi\"; \"/opt/prog\" swxterm2"},
      // Relative paths are taken from the current directory.
      {{"../bin/prog"}, "cd \"/home/moi\"; \"/home/moi/../bin/prog\" "},
      {{"bin/prog"}, "cd \"/home/moi\"; \"/home/moi/bin/prog\" "},
      // Found through the command search path: the program's real path.
      {{"prog", "a"}, "cd \"/home/moi\"; \"/usr/local/bin/prog\" a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.command, command_for(c.args, c.cwd, c.exe)) << c.args[0] << " from " << c.cwd;
  }
}

// The command, run by a real shell started in another directory, starts the
// program in the caller's directory: here the program is `sh` itself, which
// prints where it runs.
TEST(RelaunchCommand, ShellStartsTheProgramInTheCallersDirectory) {
  for (const char* caller : {"/", "/usr/bin"}) {
    std::string command = command_for({"/bin/sh", "-c", "pwd"}, caller);
    std::string line = "cd /tmp && sh -c " + tavorin::shell_word(command, 0);
    FILE* shell = popen(line.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    char where[256] = {};
    ASSERT_NE(fgets(where, sizeof where, shell), nullptr) << command;
    pclose(shell);
    EXPECT_EQ(std::string(caller) + "\n", where) << command;
  }
}

TEST(RelaunchCommand, QuotesEveryTextTheShellWouldChange) {
  struct Case {
    std::vector<std::string> args;
    std::string command;
    std::string cwd = "/home/moi";
  } cases[] = {
      {{"/opt/prog", "a b.txt"}, "cd \"/home/moi\"; \"/opt/prog\" 'a b.txt'"},
      {{"/opt/prog", "$(rm -rf ~)", "`id`", "x;y"},
       "cd \"/home/moi\"; \"/opt/prog\" '$(rm -rf ~)' '`id`' 'x;y'"},
      {{"/opt/prog", "it's"}, "cd \"/home/moi\"; \"/opt/prog\" 'it'\\''s'"},
      {{"/opt/prog", ""}, "cd \"/home/moi\"; \"/opt/prog\" ''"},
      {{"/opt/prog", "-v", "k=v,w:z@h%1+2"},
       "cd \"/home/moi\"; \"/opt/prog\" -v k=v,w:z@h%1+2"},
      {{"/my dir/\"$HOME\"/prog"}, "cd \"/home/moi\"; '/my dir/\"$HOME\"/prog' "},
      {{"/opt/my prog"}, "cd \"/home/moi\"; '/opt/my prog' "},
      {{"/opt/prog"}, "cd '/my dir/\"$HOME\"'; \"/opt/prog\" ", "/my dir/\"$HOME\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.command, command_for(c.args, c.cwd)) << c.args.back();
  }
}

TEST(RelaunchCommand, BuildsNothingWithoutAProgramToStart) {
  EXPECT_EQ("<none>", command_for({"prog"}, "/home/moi", ""));
  EXPECT_EQ("<none>", command_for({}, "/home/moi"));
}

// A current directory that cannot be named (removed, or too deep) is still
// the one the window's shell inherits: the command stays there and starts
// the program's real file.
TEST(RelaunchCommand, StaysInADirectoryThatCannotBeNamed) {
  EXPECT_EQ("cd \".\"; \"/usr/local/bin/prog\" ", command_for({"./prog"}, ""));
  EXPECT_EQ("cd \".\"; \"/opt/prog\" x", command_for({"/opt/prog", "x"}, ""));
}

TEST(RelaunchColours, ReadsCodesOrNames) {
  struct Case {
    const char* colours;
    const char* background;
    const char* foreground;
  } cases[] = {
      {"02", "black", "green4"},
      {"fA", "white", "green"},
      {"fa", "white", "green"},
      {"FA", "white", "green"},
      {"13", "navy", "cyan4"},
      {"45", "red4", "DarkMagenta"},
      {"67", "yellow4", "grey75"},
      {"89", "grey50", "blue1"},
      {"bc", "cyan1", "red1"},
      {"De", "magenta1", "yellow1"},
      {"navy:yellow1", "navy", "yellow1"},
      {"a:b:c", "a", "b:c"},
      {":red", "", "red"},
      // Outside the table, or no ":" in a name form: the usual console
      // colours take the missing part's place.
      {"0:", "black", "grey75"},
      {"zz", "black", "grey75"},
      {"navy", "navy", "grey75"},
      {"", "black", "grey75"},
  };
  for (const Case& c : cases) {
    std::string background, foreground;
    tavorin::relaunch_colours(c.colours, &background, &foreground);
    EXPECT_EQ(c.background, background) << c.colours;
    EXPECT_EQ(c.foreground, foreground) << c.colours;
  }
}

TEST(RelaunchArguments, ListsXtermsOptionsInOrder) {
  std::string program = "/opt/outils/prog";
  std::string arg = "a.txt";
  char* argv[] = {&program[0], &arg[0], nullptr};
  std::vector<std::string> list;
  ASSERT_TRUE(tavorin::relaunch_arguments(2, argv, "Tavorin", "02", "/", "/x", &list));
  std::vector<std::string> expected = {"/usr/bin/xterm", "-T", "Tavorin", "-bg", "black",
                                       "-fg", "green4", "-e",
                                       "cd \"/\"; \"/opt/outils/prog\" a.txt"};
  EXPECT_EQ(expected, list);
}

TEST(RelaunchKeyword, IsExactlySwxtermInFirstPlace) {
  std::string p = "/p", k = "swxterm", other = "Swxterm";
  char* with[] = {&p[0], &k[0], nullptr};
  char* without[] = {&p[0], &other[0], &k[0], nullptr};
  EXPECT_TRUE(tavorin::relaunch_keyword(2, with));
  EXPECT_FALSE(tavorin::relaunch_keyword(3, without));
  EXPECT_FALSE(tavorin::relaunch_keyword(1, with));
}

}  // namespace
