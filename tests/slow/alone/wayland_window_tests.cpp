// The shell in a window on a display that has only Wayland: no DISPLAY, weston as the
// compositor (its output is an X window, where the test looks and types). The window
// opens and shows the screen, a key typed there reaches the shell, a script's waits pass
// and its keys arrive, and a window that cannot be drawn into says why.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_drive.h"
#include "tests/support/wayland_compositor.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The title bar's magenta.
constexpr const char* TITLE_MAGENTA = "#AA00AA";

// The lines a program wrote that start with "lmd: " (libraries add lines of their own).
std::vector<std::string> shell_lines(const std::string& errors) {
  std::vector<std::string> lines;
  std::istringstream text(errors);
  for (std::string line; std::getline(text, line);)
    if (line.rfind("lmd: ", 0) == 0) lines.push_back(line);
  return lines;
}

class WaylandWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "weston", "xdotool", "import"})
      if (!lmd_test::on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    compositor = std::make_unique<lmd_test::WaylandCompositor>(drive.root());
    ASSERT_TRUE(compositor->ready())
        << "weston did not start: " << lmd_test::read_file_bytes(drive.root() / "weston.log");
  }

  // lmd in a window on the compositor, `script` as its input unless empty.
  lmd_test::ChildOptions shell(const std::string& script,
                               const std::vector<std::string>& variables = {}) {
    std::vector<std::string> all = compositor->client_variables();
    all.push_back("LMD_DRIVES=C=" + drive.root().string());
    all.push_back("LMD_SCALE=1");
    if (!script.empty()) {
      lmd_test::put_file(drive.root() / "input.txt", script);
      all.push_back("LMD_INPUT=" + (drive.root() / "input.txt").string());
    }
    all.insert(all.end(), variables.begin(), variables.end());
    return lmd_test::shell_options(drive.work(), {}, all);
  }

  lmd_test::TempDrive drive{"wayland_window"};
  std::unique_ptr<lmd_test::WaylandCompositor> compositor;
};

TEST_F(WaylandWindowTest, ShowsTheScreenAndAKeyTypedThereEndsTheShell) {
  lmd_test::ChildProcess lmd(shell(""));
  bool screen_up = false;
  for (auto deadline = Clock::now() + lmd_test::WaylandCompositor::FIRST_FRAME_LIMIT;
       !screen_up && Clock::now() < deadline && lmd.running(); std::this_thread::sleep_for(50ms))
    screen_up = compositor->shows(TITLE_MAGENTA);
  ASSERT_TRUE(screen_up) << "the shell's screen did not come up: "
                         << lmd_test::read_file_bytes(drive.root() / "stderr.txt");
  ASSERT_TRUE(compositor->type_key("Escape"));
  lmd_test::ChildOutcome ended = lmd.wait();
  EXPECT_TRUE(ended.exited(0)) << ended;
  EXPECT_TRUE(shell_lines(ended.error_output).empty()) << ended;
}

TEST_F(WaylandWindowTest, AScriptWaitsItsTicksAndRunsToItsEnd) {
  constexpr int TICKS = 18;  // a second at 18.2 a second
  auto start = Clock::now();
  lmd_test::ChildOutcome ended =
      lmd_test::ChildProcess(shell("wait " + std::to_string(TICKS) + "\nkey Esc\n")).wait();
  auto took = Clock::now() - start;
  EXPECT_TRUE(ended.exited(0)) << ended;
  EXPECT_TRUE(shell_lines(ended.error_output).empty()) << ended;
  EXPECT_GE(took, std::chrono::microseconds(TICKS * 65536ll * 1000000 / 1193180))
      << "the wait was cut short";
}

TEST_F(WaylandWindowTest, AWindowThatCannotBeDrawnIntoSaysWhy) {
  // SDL's Wayland driver has no framebuffer of its own; this turns off the one SDL makes.
  lmd_test::ChildOutcome ended =
      lmd_test::ChildProcess(shell("key Esc\n", {"SDL_FRAMEBUFFER_ACCELERATION=0"})).wait();
  EXPECT_TRUE(ended.exited(0)) << ended;
  EXPECT_EQ(shell_lines(ended.error_output),
            std::vector<std::string>{
                "lmd: cannot start the graphics: SDL cannot draw into the window: SDL gave no "
                "reason (video driver 'wayland'; SDL_FRAMEBUFFER_ACCELERATION is set in the "
                "environment)"})
      << ended;
}

}  // namespace
