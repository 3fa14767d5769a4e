// The shell in a window on a display that has only Wayland: no DISPLAY, weston as the
// compositor (its output is an X window, where the test looks, types and clicks). The
// window opens and shows the screen, a key typed there reaches the shell, the pointer's
// moves show and its clicks and double clicks choose a scene and a resolution, a script's
// waits pass and its keys arrive, and a window that cannot be drawn into says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/bios/pointer_arrow.h"
#include "tests/support/child_process.h"
#include "tests/support/png_reader.h"
#include "tests/support/rgb_picture.h"
#include "tests/support/shell_run.h"
#include "tests/support/temp_drive.h"
#include "tests/support/wayland_compositor.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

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

struct Spot {
  int x = 0, y = 0;
};

// Where the shell's screen lies on the compositor's output (weston places a new window
// where it likes): its title bar is the only magenta of the start screen, inside a bevel of
// one pixel. None while the bar does not show whole at its size (a window still opening).
std::optional<Spot> screen_origin(const lmd_test::RgbImage& output) {
  constexpr uint32_t MAGENTA = 0xAA00AA;
  constexpr int BAR_LEFT = 6, BAR_TOP = 6, BAR_RIGHT = 631, BAR_BOTTOM = 33;
  int left = output.width, right = -1, top = output.height, bottom = -1;
  for (int y = 0; y < output.height; ++y)
    for (int x = 0; x < output.width; ++x)
      if (output.pixel(x, y) == MAGENTA) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right - left != BAR_RIGHT - BAR_LEFT - 2 || bottom - top != BAR_BOTTOM - BAR_TOP - 2)
    return std::nullopt;
  return Spot{left - BAR_LEFT - 1, top - BAR_TOP - 1};
}

// The mouse driver's arrow shows whole with its hot spot at `hot` of the output.
bool arrow_shows(const lmd_test::RgbImage& output, Spot hot) {
  for (int y = hot.y; y < hot.y + pc::POINTER_HEIGHT; ++y)
    for (int x = hot.x; x < hot.x + pc::POINTER_WIDTH; ++x) {
      std::optional<uint32_t> arrow = lmd_test::arrow_at(x, y, hot.x, hot.y);
      if (arrow && output.pixel(x, y) != *arrow) return false;
    }
  return true;
}

// The damage each commit of a surface carried, from libwayland's log of the requests a
// client sent (WAYLAND_DEBUG=client on standard error), for the surfaces that were given
// more than one buffer: those a window's picture goes to.
struct Committed {
  int x = 0, y = 0, width = 0, height = 0;
};

std::vector<Committed> committed_picture_damage(const std::string& log) {
  static const std::regex REQUEST(
      R"(-> wl_surface@(\d+)\.(attach|damage_buffer|damage|commit)\(([^)]*)\))");
  std::map<std::string, std::vector<Committed>> pending, committed;
  std::map<std::string, int> buffers;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::smatch request;
    if (!std::regex_search(line, request, REQUEST)) continue;
    const std::string surface = request[1];
    const std::string what = request[2];
    if (what == "attach") {
      if (request[3].str().rfind("nil", 0) != 0) ++buffers[surface];
    } else if (what == "commit") {
      if (pending[surface].empty()) continue;
      Committed all = pending[surface].front();
      for (const Committed& part : pending[surface]) {
        int right = std::max(all.x + all.width, part.x + part.width);
        int bottom = std::max(all.y + all.height, part.y + part.height);
        all.x = std::min(all.x, part.x);
        all.y = std::min(all.y, part.y);
        all.width = right - all.x;
        all.height = bottom - all.y;
      }
      committed[surface].push_back(all);
      pending[surface].clear();
    } else {
      Committed part;
      if (std::sscanf(request[3].str().c_str(), "%d, %d, %d, %d", &part.x, &part.y, &part.width,
                      &part.height) == 4)
        pending[surface].push_back(part);
    }
  }
  std::vector<Committed> picture;
  for (const auto& [surface, count] : buffers)
    if (count > 1)
      picture.insert(picture.end(), committed[surface].begin(), committed[surface].end());
  return picture;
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

  // The output's picture once `ready` holds for it; false when that takes too long.
  bool output_when(lmd_test::RgbImage& output,
                   const std::function<bool(const lmd_test::RgbImage&)>& ready) {
    for (auto deadline = Clock::now() + lmd_test::XServer::LIMIT; Clock::now() < deadline;
         std::this_thread::sleep_for(100ms))
      if (compositor->picture(output) && ready(output)) return true;
    return false;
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

// As on X11: the list's first row twice within the double-click time chooses the scene,
// a click chooses "640x480", F10 renders. Before that the pointer's move shows the arrow.
TEST_F(WaylandWindowTest, ThePointerMovesAndClicksChooseASceneAndAResolutionAndF10Renders) {
  lmd_test::put_file(drive.work() / "CHESS.POV");
  lmd_test::ChildProcess lmd(shell(""));
  lmd_test::RgbImage output;
  std::optional<Spot> origin;
  for (auto deadline = Clock::now() + lmd_test::WaylandCompositor::FIRST_FRAME_LIMIT;
       !origin && Clock::now() < deadline && lmd.running(); std::this_thread::sleep_for(50ms))
    if (compositor->picture(output)) origin = screen_origin(output);
  ASSERT_TRUE(origin) << "the shell's screen did not come up: "
                      << lmd_test::read_file_bytes(drive.root() / "stderr.txt");
  auto at = [&](int x, int y) { return Spot{origin->x + x, origin->y + y}; };

  const Spot hot = at(400, 300);
  ASSERT_TRUE(compositor->pointer(hot.x, hot.y));
  EXPECT_TRUE(output_when(output, [&](const lmd_test::RgbImage& o) { return arrow_shows(o, hot); }))
      << "no arrow at (400,300) of the screen after the pointer moved there";

  const Spot row = at(100, 55);
  ASSERT_TRUE(compositor->pointer(row.x, row.y, {"click", "--repeat", "2", "--delay", "60", "1"}));
  const Spot resolution = at(37, 330);
  ASSERT_TRUE(compositor->pointer(resolution.x, resolution.y, {"click", "1"}));
  ASSERT_TRUE(compositor->pointer(hot.x, hot.y, {"key", "F10"}));
  lmd_test::ChildOutcome ended = lmd.wait();
  EXPECT_TRUE(ended.exited(1)) << ended;
  EXPECT_EQ(lmd_test::read_file_bytes(drive.work() / "LMD.CFG"),
            " +iCHESS.POV +oCHESS.TGA +w640 +h480 -a +q2 -f -v +d +b30 +c +p +x");
}

// As the X11 window hands over only the changed rows, so does the Wayland one: after the
// first frame each commit damages a band narrower than the screen, and the window still
// shows exactly the screen the shell drew (the buffers it took turns with brought up to
// date), with the arrow where the script moved it.
TEST_F(WaylandWindowTest, OnlyTheChangedRowsReachTheCompositorAndTheWindowShowsTheScreen) {
  for (const char* scene : {"A.POV", "B.POV", "C.POV"}) lmd_test::put_file(drive.work() / scene);
  const fs::path shot = drive.root() / "shot.png";
  ASSERT_TRUE(compositor->pointer_away());
  lmd_test::ChildProcess lmd(
      shell("wait 9\nmove 600 300\nwait 2\nkey Down\nwait 2\nkey Down\n"
            "wait 2\nshot " +
                shot.string() + "\nwait 90\nkey Esc\n",
            {"WAYLAND_DEBUG=client"}));
  lmd_test::IndexedPng screen;
  std::string error;
  bool have_shot = false;
  for (auto deadline = Clock::now() + lmd_test::WaylandCompositor::FIRST_FRAME_LIMIT;
       !(have_shot = lmd_test::read_indexed_png(shot.string(), screen, error)) &&
       Clock::now() < deadline && lmd.running();
       std::this_thread::sleep_for(50ms)) {
  }
  ASSERT_TRUE(have_shot) << "the script's shot: " << error;
  lmd_test::RgbImage output;
  std::optional<Spot> origin;
  auto shows_screen = [&](const lmd_test::RgbImage& o) {
    origin = screen_origin(o);
    if (!origin) return false;
    for (int y = 0; y < screen.height; ++y)
      for (int x = 0; x < screen.width; ++x) {
        uint32_t expected =
            lmd_test::arrow_at(x, y, 600, 300).value_or(screen.palette[screen.index(x, y)]);
        if (o.pixel(origin->x + x, origin->y + y) != expected) return false;
      }
    return true;
  };
  EXPECT_TRUE(output_when(output, shows_screen)) << "the window does not show the shell's screen";
  lmd_test::ChildOutcome ended = lmd.wait();
  EXPECT_TRUE(ended.exited(0)) << ended;

  std::vector<Committed> damage = committed_picture_damage(ended.error_output);
  ASSERT_GE(damage.size(), 4u) << "the first frame, the arrow's move and two keys";
  EXPECT_EQ(damage[0].width * damage[0].height, 640 * 480) << "the first frame whole";
  for (size_t i = 1; i < damage.size(); ++i)
    EXPECT_LT(damage[i].height, 480) << "commit " << i << " damaged rows " << damage[i].y << " to "
                                     << damage[i].y + damage[i].height;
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
