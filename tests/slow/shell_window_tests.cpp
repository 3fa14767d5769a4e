// The built lmd in a real SDL window on an Xvfb server of its own, used as a person uses
// it: real clicks and keys from xdotool choose a scene by double click and a resolution,
// and F10 renders. The option file and the exit code show what the shell got.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/shell_run.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::ChildProcess;

class ShellWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!lmd_test::on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    server = std::make_unique<lmd_test::XServer>(shell.root(), "1024x768x24");
    display = server->display();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  }

  void TearDown() override {
    lmd.reset();
    server.reset();
  }

  std::string xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    std::optional<std::string> output = server->tool(args);
    if (!output) ADD_FAILURE() << "xdotool " << args[1] << " failed";
    return output.value_or("");
  }

  std::string window_id() { return server->window_id("LUMIDESK"); }

  lmd_test::ShellRunner shell{"window"};
  std::string display;
  std::unique_ptr<lmd_test::XServer> server;
  std::unique_ptr<ChildProcess> lmd;
};

TEST_F(ShellWindowTest, RealClicksChooseASceneAndAResolutionAndF10Renders) {
  lmd_test::put_file(shell.work() / "CHESS.POV");
  lmd = std::make_unique<ChildProcess>(
      lmd_test::shell_options(shell.work(), {},
                              {"DISPLAY=" + display, "LMD_VIDEO=window", "LMD_SCALE=1",
                               "LMD_DRIVES=C=" + shell.root().string()}));
  std::string id = window_id();
  ASSERT_FALSE(id.empty()) << "no window named LUMIDESK appeared";
  // Window pixels are screen pixels at scale 1. The list's first row, twice within the
  // double-click time; then "640x480"; then the key.
  xdotool(
      {"mousemove", "--window", id, "100", "55", "click", "--repeat", "2", "--delay", "60", "1"});
  xdotool({"mousemove", "--window", id, "37", "330", "click", "1"});
  // The key goes to the window under the pointer, as the X server sends it.
  xdotool({"key", "F10"});
  lmd_test::ChildOutcome run = lmd->wait();
  EXPECT_TRUE(run.exited(1)) << run;
  EXPECT_EQ(run.error_output.find("client.conf"), std::string::npos)
      << "a shell that finds no sound server says nothing of it: " << run;
  EXPECT_EQ(lmd_test::read_bytes(shell.work() / "LMD.CFG"),
            " +iCHESS.POV +oCHESS.TGA +w640 +h480 -a +q2 -f -v +d +b30 +c +p +x");
}

}  // namespace
