// The built lmd in a real SDL window on an Xvfb server of its own, used as a person uses
// it: real clicks and keys from xdotool choose a scene by double click and a resolution,
// and F10 renders. The option file and the exit code show what the shell got.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using lmd_test::ChildOptions;
using lmd_test::ChildProcess;

constexpr auto LIMIT = 10s;

bool on_path(const std::string& tool) {
  std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(path, dir, ':'))
    if (!dir.empty() && access((fs::path(dir) / tool).c_str(), X_OK) == 0) return true;
  return false;
}

ChildOptions tool_options(std::vector<std::string> args, const std::string& display,
                          const fs::path& output) {
  ChildOptions options;
  options.argv = std::move(args);
  options.variables = {"DISPLAY=" + display};
  options.output = output;
  return options;
}

class ShellWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    // Xvfb names the display it took once it takes connections.
    fs::path number_file = shell.root() / "display.txt";
    int fd = open(number_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ChildOptions options;
    options.argv = {"Xvfb", "-displayfd",  std::to_string(fd), "-screen",
                    "0",    "1024x768x24", "-nolisten",        "tcp"};
    server = std::make_unique<ChildProcess>(options);
    close(fd);
    for (auto deadline = Clock::now() + LIMIT; Clock::now() < deadline;
         std::this_thread::sleep_for(20ms)) {
      std::string text = lmd_test::read_bytes(number_file);
      if (!text.empty() && text.back() == '\n') {
        // Not ":" + text: GCC 12 misreads that as an overlapping copy (-Wrestrict).
        display = text.substr(0, text.size() - 1);
        display.insert(0, 1, ':');
        return;
      }
    }
    FAIL() << "Xvfb did not start";
  }

  void TearDown() override {
    lmd.reset();
    server.reset();
  }

  // xdotool to its end, tried again a few times: a busy server may turn a client away.
  std::string xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    fs::path output = shell.root() / "xdotool.txt";
    for (int attempt = 0; attempt < 5; ++attempt) {
      ChildProcess tool(tool_options(args, display, output));
      std::optional<int> status = tool.wait_for(LIMIT);
      if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        return lmd_test::read_bytes(output);
      std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << "xdotool " << args[1] << " failed";
    return "";
  }

  std::string window_id() {
    for (auto deadline = Clock::now() + LIMIT; Clock::now() < deadline;
         std::this_thread::sleep_for(50ms)) {
      fs::path output = shell.root() / "search.txt";
      ChildProcess search(tool_options({"xdotool", "search", "--onlyvisible", "--name", "LUMIDESK"},
                                       display, output));
      search.wait_for(LIMIT);
      std::string text = lmd_test::read_bytes(output);
      if (!text.empty()) return text.substr(0, text.find('\n'));
    }
    return "";
  }

  lmd_test::ShellRunner shell{"window"};
  std::string display;
  std::unique_ptr<ChildProcess> server;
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
  EXPECT_EQ(lmd_test::read_bytes(shell.work() / "LMD.CFG"),
            " +iCHESS.POV +oCHESS.TGA +w640 +h480 -a +q2 -f -v +d +b30 +c +p +x");
}

}  // namespace
