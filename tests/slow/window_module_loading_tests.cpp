// lmd finds the window module in its own directory wherever it is installed. Without the
// module a window cannot open, which the shell reports as it reports a missing display,
// and ends with 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;

class WindowModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!lmd_test::on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    server = std::make_unique<lmd_test::XServer>(drive.root(), "1024x768x24");
    ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
    fs::create_directories(installed());
    fs::copy_file(lmd_test::built_program("lmd"), installed() / "lmd");
  }

  fs::path installed() const { return drive.root() / "installed"; }

  // The installed copy in a window, ended by Esc from a script once the screen is up.
  lmd_test::ChildOutcome run_installed() {
    fs::path script = drive.root() / "input.txt";
    std::ofstream(script) << "key Esc\n";
    lmd_test::ChildOptions options;
    options.argv = {(installed() / "lmd").string()};
    options.variables = {"DISPLAY=" + server->display(), "LMD_INPUT=" + script.string(),
                         "LMD_DRIVES=C=" + drive.root().string(), "LMD_TRACE_FIRST_FRAME=1"};
    options.directory = drive.work();
    options.output = drive.root() / "lmd.out";
    return lmd_test::ChildProcess(options).wait();
  }

  lmd_test::TempDrive drive{"window_module"};
  std::unique_ptr<lmd_test::XServer> server;
};

TEST_F(WindowModuleTest, TheShellFindsTheModuleBesideItself) {
  fs::copy_file(lmd_test::built_program("lmd-sdl.so"), installed() / "lmd-sdl.so");
  lmd_test::ChildOutcome run = run_installed();
  EXPECT_TRUE(run.exited(0)) << run;
  EXPECT_NE(run.error_output.find("first frame:"), std::string::npos) << run;
}

TEST_F(WindowModuleTest, WithoutTheModuleTheShellSaysSoAndEndsWithZero) {
  lmd_test::ChildOutcome run = run_installed();
  EXPECT_TRUE(run.exited(0)) << run;
  EXPECT_NE(run.error_output.find("lmd: cannot start the graphics: the window module cannot be "
                                  "loaded: "),
            std::string::npos)
      << run;
  EXPECT_NE(run.error_output.find((installed() / "lmd-sdl.so").string()), std::string::npos) << run;
  EXPECT_EQ(run.error_output.find("first frame:"), std::string::npos) << run;
}

}  // namespace
