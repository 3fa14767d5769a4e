// The built lmd as the start batch runs it: headless, driven by input scripts, with C:
// mapped to a temporary directory and the working directory inside it. What crosses the
// process boundary is checked: the exit code, LMD.CFG and standard error.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

constexpr const char* DEFAULT_LINE = " +i*.POV +o*.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x";

using Outcome = lmd_test::ChildOutcome;

// lmd started in `dir` with `variables` in place of the test's LMD_ and display variables.
lmd_test::ChildOptions shell_options(const fs::path& dir, const std::vector<std::string>& args,
                                     const std::vector<std::string>& variables) {
  lmd_test::ChildOptions options;
  options.argv = {lmd_test::built_program("lmd")};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.variables = variables;
  options.directory = dir;
  options.errors = dir.parent_path() / "stderr.txt";
  return options;
}

class ShellEndToEndTest : public ::testing::Test {
 protected:
  // Runs lmd headless with `script` as its input.
  Outcome run_script(const std::string& script, const std::vector<std::string>& args = {}) {
    fs::path script_path = drive.root() / "input.txt";
    std::ofstream(script_path) << script;
    lmd_test::ChildProcess shell(
        shell_options(drive.work(), args,
                      {"LMD_VIDEO=headless", "LMD_INPUT=" + script_path.string(),
                       "LMD_DRIVES=C=" + drive.root().string()}));
    return shell.wait();
  }

  lmd_test::TempDrive drive{"end_to_end"};
};

struct ScriptCase {
  const char* name;
  const char* script;
  std::vector<std::string> args;
  int exit_code;
  const char* line;  // LMD.CFG afterwards; null: no file
};

TEST_F(ShellEndToEndTest, KeyBindingsEndWithTheirCodeAndFile) {
  const ScriptCase cases[] = {
      {"F10", "key F10\n", {}, 1, DEFAULT_LINE},
      {"Alt-R", "key Alt+R\n", {}, 1, DEFAULT_LINE},
      {"F9", "key F9\n", {}, 2, DEFAULT_LINE},
      {"Alt-P", "key Alt+P\n", {}, 2, DEFAULT_LINE},
      {"Esc", "key Esc\n", {}, 0, nullptr},
      {"Alt-E", "key Alt+E\n", {}, 0, nullptr},
      {"Ctrl-Break does not end it", "key Ctrl+Break\nkey F10\n", {}, 1, DEFAULT_LINE},
      {"Ctrl-C is a key without a binding", "key Ctrl+C\nkey F9\n", {}, 2, DEFAULT_LINE},
      {"other keys do nothing",
       "type hello 1\nkey Enter\nkey F1\nkey Up\nkey F10\n",
       {},
       1,
       DEFAULT_LINE},
      {"arguments change nothing",
       "key F10\n",
       {"F9", "--preview", "/x", "lmd.cfg"},
       1,
       DEFAULT_LINE},
      {"a key without a binding leaves it waiting", "key a\n", {}, 124, nullptr},
      {"an empty script is used up at once", "# nothing\n", {}, 124, nullptr},
  };
  for (const ScriptCase& c : cases) {
    fs::remove(drive.option_file());
    Outcome run = run_script(c.script, c.args);
    EXPECT_TRUE(run.exited(c.exit_code)) << c.name << ": " << run;
    if (c.line)
      EXPECT_EQ(read_bytes(drive.option_file()), c.line) << c.name;
    else
      EXPECT_FALSE(fs::exists(drive.option_file())) << c.name;
  }
}

TEST_F(ShellEndToEndTest, AnExistingOptionFileIsReplaced) {
  std::ofstream(drive.option_file()) << std::string(500, 'X') << "\r\n";
  Outcome run = run_script("key F10\n");
  EXPECT_TRUE(run.exited(1)) << run;
  EXPECT_EQ(read_bytes(drive.option_file()), DEFAULT_LINE);
}

TEST_F(ShellEndToEndTest, AnUnwritableOptionFileKeepsTheShellRunning) {
  fs::create_directory(drive.option_file());
  Outcome run = run_script("key F10\nkey F9\nkey Esc\n");
  EXPECT_TRUE(run.exited(0)) << run;
  EXPECT_EQ(run.error_output.rfind("lmd: cannot write LMD.CFG: ", 0), 0u) << run;
  EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 2) << run;
}

TEST_F(ShellEndToEndTest, WithoutGraphicsItSaysSoAndEndsWithZero) {
  lmd_test::ChildProcess shell(
      shell_options(drive.work(), {}, {"LMD_DRIVES=C=" + drive.root().string()}));
  Outcome run = shell.wait();
  EXPECT_TRUE(run.exited(0)) << run;
  EXPECT_EQ(run.error_output.rfind("lmd: cannot start the graphics: ", 0), 0u) << run;
  EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run;
}

TEST_F(ShellEndToEndTest, SigintDoesNotEndIt) {
  // No script: headless on real time, waiting until it is ended.
  lmd_test::ChildProcess shell(shell_options(
      drive.work(), {}, {"LMD_VIDEO=headless", "LMD_DRIVES=C=" + drive.root().string()}));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (shell.running() && !shell.sleeping() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Let it settle in its loop before the signals.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(shell.running());
  for (int i = 0; i < 3; ++i) {
    kill(shell.pid(), SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(shell.running()) << "SIGINT ended the shell";
  kill(shell.pid(), SIGTERM);
  Outcome run = shell.wait();
  EXPECT_TRUE(run.signalled(SIGTERM)) << run;
}

TEST_F(ShellEndToEndTest, ABadScriptLineEndsTheRunBeforeAnyInput) {
  Outcome run = run_script("key F10\n\nkey F99\n");
  EXPECT_TRUE(run.exited(2)) << run;
  EXPECT_NE(run.error_output.find("LMD_INPUT line 3"), std::string::npos) << run;
  EXPECT_FALSE(fs::exists(drive.option_file())) << "the F10 before it was not delivered";

  lmd_test::ChildProcess unreadable(shell_options(
      drive.work(), {},
      {"LMD_VIDEO=headless", "LMD_INPUT=" + (drive.root() / "no such script").string(),
       "LMD_DRIVES=C=" + drive.root().string()}));
  Outcome missing = unreadable.wait();
  EXPECT_TRUE(missing.exited(2)) << missing;
  EXPECT_EQ(std::count(missing.error_output.begin(), missing.error_output.end(), '\n'), 1)
      << missing;
}

TEST_F(ShellEndToEndTest, BadMachineSettingsWarnOnceAndTheRunGoesOn) {
  fs::path script_path = drive.root() / "input.txt";
  std::ofstream(script_path) << "key F10\n";
  lmd_test::ChildProcess shell(shell_options(
      drive.work(), {},
      {"LMD_VIDEO=headless", "LMD_INPUT=" + script_path.string(),
       "LMD_DRIVES=C=" + drive.root().string(), "LMD_SCALE=huge", "LMD_MOUSE=perhaps"}));
  Outcome run = shell.wait();
  EXPECT_TRUE(run.exited(1)) << run;
  EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 2) << run;
  EXPECT_NE(run.error_output.find("LMD_SCALE"), std::string::npos) << run;
  EXPECT_NE(run.error_output.find("LMD_MOUSE"), std::string::npos) << run;
  EXPECT_EQ(read_bytes(drive.option_file()), DEFAULT_LINE);
}

}  // namespace
