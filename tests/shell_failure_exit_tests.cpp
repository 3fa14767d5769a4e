// The shell's own failures never read as render requests. Alone (tests, scripts) a bad
// input script ends with 2 and a used-up one with 124; under the batch runner, whose start
// batch runs POV-Ray on every code but 0, both end with 0 and one line saying why. The
// session says which option file the shell wrote for this round, and the loop of the
// start batch ends instead of rendering an old LMD.CFG again and again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/dos/dos_session.h"
#include "tests/support/chain_tree.h"
#include "tests/support/child_process.h"
#include "tests/support/shell_run.h"
#include "tests/support/start_bat.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

constexpr const char* SESSION_START = "LMD-SESSION 1\ncurrent=C\nC=\\WORK\n";

class ShellFailureExitTest : public ::testing::Test {
 protected:
  // lmd headless in C:\\WORK with the script `input` names, under a session when `session`
  // is set.
  lmd_test::ChildOutcome run(const fs::path& input, bool session) {
    std::ofstream(session_file(), std::ios::binary) << SESSION_START;
    std::vector<std::string> variables = {"LMD_VIDEO=headless", "LMD_INPUT=" + input.string(),
                                          "LMD_DRIVES=C=" + shell.root().string()};
    if (session) variables.push_back("LMD_SESSION=" + session_file().string());
    return lmd_test::ChildProcess(lmd_test::shell_options(shell.work(), {}, variables)).wait();
  }
  lmd_test::ChildOutcome run_script(const std::string& script, bool session) {
    std::ofstream(script_file()) << script;
    return run(script_file(), session);
  }
  fs::path script_file() const { return shell.root() / "input.txt"; }
  fs::path session_file() const { return shell.root() / "session"; }
  pc::DosSession session_said() const {
    pc::DosSession session;
    std::string error;
    EXPECT_TRUE(pc::read_dos_session(session_file().string(), session, error)) << error;
    return session;
  }
  std::optional<std::string> option_file_said() const { return session_said().option_file; }

  lmd_test::ShellRunner shell{"failure_exit"};
};

TEST_F(ShellFailureExitTest, OwnFailuresEndWithZeroOnlyUnderTheBatchRunner) {
  struct Case {
    const char* name;
    const char* script;  // null: LMD_INPUT names no file
    int alone;           // exit code without a session
    const char* said;
  };
  const Case cases[] = {
      {"a bad script line", "key F10\nkey F99\n", 2, "LMD_INPUT line 2"},
      {"a script used up while the shell waits", "key Space\n", 124, "used up"},
      {"a script that cannot be read", nullptr, 2, "cannot read the script"},
  };
  for (const Case& c : cases) {
    for (bool session : {false, true}) {
      fs::remove(shell.work() / "LMD.CFG");
      lmd_test::ChildOutcome outcome =
          c.script ? run_script(c.script, session) : run(shell.root() / "none", session);
      std::string what = std::string(c.name) + (session ? ", under a session" : ", alone");
      EXPECT_TRUE(outcome.exited(session ? 0 : c.alone)) << what << ": " << outcome;
      EXPECT_NE(outcome.error_output.find(c.said), std::string::npos) << what << ": " << outcome;
      EXPECT_EQ(std::count(outcome.error_output.begin(), outcome.error_output.end(), '\n'), 1)
          << what << ": " << outcome;
      EXPECT_FALSE(fs::exists(shell.work() / "LMD.CFG")) << what;
      EXPECT_NE(option_file_said().value_or(""), (shell.work() / "LMD.CFG").string()) << what;
    }
  }
}

// And what the round asks of it: the start batch runs the same command for exit codes 1
// and 2.
TEST_F(ShellFailureExitTest, TheSessionNamesTheOptionFileWrittenForThisRound) {
  struct Case {
    const char* script;
    int code;
    pc::OptionRound round;
  };
  const Case cases[] = {{"key F10\n", 1, pc::OptionRound::render},
                        {"key F9\n", 2, pc::OptionRound::preview},
                        {"key Alt+R\n", 1, pc::OptionRound::render}};
  for (const Case& c : cases) {
    lmd_test::ChildOutcome rendered = run_script(c.script, true);
    ASSERT_TRUE(rendered.exited(c.code)) << c.script << rendered;
    EXPECT_EQ(option_file_said(), (shell.work() / "LMD.CFG").string()) << c.script;
    EXPECT_EQ(session_said().option_round, c.round) << c.script;
  }

  lmd_test::ChildOutcome quit = run_script("key Esc\n", true);
  ASSERT_TRUE(quit.exited(0)) << quit;
  EXPECT_EQ(option_file_said(), std::string()) << "an exit that wrote nothing says so";
  EXPECT_EQ(session_said().option_round, std::nullopt) << "no round without a file";
  EXPECT_TRUE(fs::exists(shell.work() / "LMD.CFG"))
      << "the file of the round before is still there";
}

// The start batch around a shell that cannot go on: it ends at once, and POV-Ray (a stub
// that notes each run) never renders the LMD.CFG an earlier session left.
class ShellFailureLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lmd_test::lay_out_chain(drive.root());
    std::ofstream(drive.root() / "start.bat", std::ios::binary) << lmd_test::START_BAT;
    std::ofstream(drive.root() / "LUMIDESK" / "LMD.CFG") << " +iSCENES\\CHESS.POV -f -d";
    std::ofstream(stub()) << "#!/bin/sh\necho ran >> " << (drive.root() / "RUNS").string() << "\n";
    fs::permissions(stub(), fs::perms::owner_all);
  }
  fs::path stub() const { return drive.root() / "stub-povray"; }

  lmd_test::TempDrive drive{"failure_loop"};
};

TEST_F(ShellFailureLoopTest, AShellThatCannotGoOnEndsTheBatch) {
  const std::string script = (drive.root() / "script.txt").string();
  struct Case {
    const char* name;
    const char* script;  // null: LMD_INPUT names a relative path that is not there
    const char* said;
  };
  const Case cases[] = {
      {"a bad script line", "key F99\n", "LMD_INPUT line 1"},
      {"a script used up while the shell waits", "key Space\n", "used up"},
      {"a relative LMD_INPUT the change of directory breaks", nullptr, "cannot read the script"},
  };
  for (const Case& c : cases) {
    fs::remove(drive.root() / "RUNS");
    if (c.script) std::ofstream(script) << c.script;
    lmd_test::ChildOptions options;
    options.argv = {lmd_test::built_program("lmdbat"), "start.bat"};
    options.variables = {"LMD_DRIVES=C=" + drive.root().string() + ";D=" + LMD_BINARY_DIR,
                         "TMPDIR=" + (drive.root() / "TMP").string(), "LMD_VIDEO=headless",
                         "LMD_INPUT=" + (c.script ? script : std::string("script.txt")),
                         "LMD_POVRAY=" + stub().string()};
    options.directory = drive.root();
    options.errors = drive.root() / "lmdbat.err";
    lmd_test::ChildProcess batch(options);
    // A loop would run for ever: the wait kills it after the bound and fails the test.
    lmd_test::ChildOutcome outcome = batch.wait(std::chrono::seconds(60));
    EXPECT_TRUE(outcome.exited(0)) << c.name << ": " << outcome;
    EXPECT_NE(outcome.error_output.find(c.said), std::string::npos) << c.name << ": " << outcome;
    EXPECT_EQ(std::count(outcome.error_output.begin(), outcome.error_output.end(), '\n'), 1)
        << c.name << ": " << outcome;
    EXPECT_FALSE(fs::exists(drive.root() / "RUNS")) << c.name << ": POV-Ray ran";
  }
}

}  // namespace
