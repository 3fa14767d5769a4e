// The SDL window as a person sees and uses it: the built lmd_demo on an Xvfb server of its
// own, its window's picture taken by the X server (ImageMagick's import) and real pointer
// and key events sent by xdotool. Every wait is bounded; children die with the fixture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/hardware/square_wave.h"
#include "tests/support/child_process.h"
#include "tests/support/png_reader.h"
#include "tests/support/rgb_picture.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto TOOL_LIMIT = 10s;
constexpr auto RUN_LIMIT = 20s;

using lmd_test::ChildProcess;

// `args` with the test's environment less the display, SDL and LMD_ variables, plus
// `variables`; standard output and error go to `output`.
lmd_test::ChildOptions child(std::vector<std::string> args, std::vector<std::string> variables,
                             const fs::path& output = "/dev/null") {
  lmd_test::ChildOptions options;
  options.argv = std::move(args);
  options.variables = std::move(variables);
  options.output = output;
  return options;
}

bool exited_with(std::optional<int> status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

using lmd_test::arrow_at;
using lmd_test::read_rgb_png;
using lmd_test::RgbImage;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (!lmd_test::on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    demo_ = fs::path(LMD_BINARY_DIR) / "lmd_demo";
    ASSERT_TRUE(fs::exists(demo_)) << demo_ << " is not built";
    dir_ = fs::temp_directory_path() / ("lmd_window_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    start_server();
  }

  void TearDown() override {
    demo_process_.reset();
    server_.reset();
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  void start_server() {
    server_ = std::make_unique<lmd_test::XServer>(dir_, "1280x1024x24");
    display_ = server_->display();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
  }

  // Runs an X tool to its end; its output.
  std::string x_tool(const std::vector<std::string>& args) {
    std::optional<std::string> output = server_->tool(args);
    if (!output) ADD_FAILURE() << args[0] << " " << args[1] << " failed";
    return output.value_or("");
  }

  void start_demo(const std::vector<std::string>& variables) {
    std::vector<std::string> env = variables;
    env.push_back("DISPLAY=" + display_);
    demo_process_ = std::make_unique<ChildProcess>(child({demo_.string()}, env, demo_output()));
  }
  fs::path demo_output() const { return dir_ / "demo.txt"; }

  // The demo's window id, once the window is there.
  std::string window_id() {
    std::string id = server_->window_id("LUMIDESK");
    if (id.empty()) ADD_FAILURE() << "no window named LUMIDESK appeared";
    return id;
  }

  RgbImage window_picture(const std::string& id, const std::string& name) {
    fs::path file = dir_ / name;
    x_tool({"import", "-window", id, "png24:" + file.string()});
    RgbImage image;
    std::string error;
    EXPECT_TRUE(read_rgb_png(file, image, error)) << error;
    return image;
  }

  // The window's picture once `ready` holds for it, or the last one taken when that takes
  // too long.
  RgbImage picture_when(const std::string& id, const std::function<bool(const RgbImage&)>& ready) {
    auto deadline = Clock::now() + TOOL_LIMIT;
    RgbImage picture = window_picture(id, "window.png");
    while (!ready(picture) && Clock::now() < deadline) {
      std::this_thread::sleep_for(100ms);
      picture = window_picture(id, "window.png");
    }
    return picture;
  }

  fs::path demo_;
  fs::path dir_;
  std::string display_;
  std::unique_ptr<lmd_test::XServer> server_;
  std::unique_ptr<ChildProcess> demo_process_;
};

// Pixels of the window's picture that differ from the platform's screenshot, scaled up,
// with the arrow at (pointer_x, pointer_y); the first few described in `first`.
int mismatches(const RgbImage& window, const lmd_test::IndexedPng& platform, int pointer_x,
               int pointer_y, std::string& first) {
  std::ostringstream text;
  int scale = window.width / 640;
  int count = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      int sx = x / scale, sy = y / scale;
      uint32_t expected =
          arrow_at(sx, sy, pointer_x, pointer_y).value_or(platform.palette[platform.index(sx, sy)]);
      uint32_t seen = window.pixel(x, y);
      if (seen == expected) continue;
      if (++count <= 5)
        text << " window (" << x << "," << y << ") screen (" << sx << "," << sy << ") shows "
             << std::hex << seen << " instead of " << expected << std::dec << ";";
    }
  }
  first = text.str();
  return count;
}

TEST_F(WindowTest, ShowsThePlatformScreenshotScaledWithThePointerOnTop) {
  constexpr int POINTER_X = 600, POINTER_Y = 300;
  fs::path shot = dir_ / "platform.png";
  fs::path script = dir_ / "input.txt";
  // The host pointer stays off the window, so only the script moves the driver's. The last
  // wait (on real time with a window, about 6.6 s) gives the test time for its picture.
  x_tool({"xdotool", "mousemove", "1279", "1023"});
  std::ofstream(script) << "wait 9\nmove " << POINTER_X << " " << POINTER_Y << "\nwait 2\nshot "
                        << shot.string() << "\nwait 120\nkey Esc\n";
  start_demo({"LMD_INPUT=" + script.string()});
  std::string id = window_id();
  ASSERT_FALSE(id.empty());
  auto deadline = Clock::now() + RUN_LIMIT;
  lmd_test::IndexedPng platform;
  std::string error;
  bool have_shot = false;
  while (!(have_shot = lmd_test::read_indexed_png(shot.string(), platform, error)) &&
         Clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(have_shot) << "the script's shot: " << error;
  ASSERT_EQ(platform.width, 640);
  ASSERT_EQ(platform.height, 480);

  std::string first;
  RgbImage window = picture_when(id, [&](const RgbImage& picture) {
    return picture.width == 1280 && picture.height == 960 &&
           mismatches(picture, platform, POINTER_X, POINTER_Y, first) == 0;
  });
  // Xvfb's 1280x1024 has room for twice the size.
  ASSERT_EQ(window.width, 1280);
  ASSERT_EQ(window.height, 960);
  EXPECT_EQ(mismatches(window, platform, POINTER_X, POINTER_Y, first), 0) << first;
  EXPECT_TRUE(exited_with(demo_process_->wait_for(RUN_LIMIT), 0))
      << "Esc from the script; the demo said: " << lmd_test::read_bytes(demo_output());
}

TEST_F(WindowTest, RealClicksAndKeysReachTheProgram) {
  constexpr int CLICK_X = 500, CLICK_Y = 420;  // a black spot of the demo's picture
  constexpr int WHITE_BAR_X = 595, WHITE_BAR_Y = 100;
  constexpr uint32_t BLACK = 0x000000, YELLOW = 0xFFFF55, WHITE = 0xFFFFFF;
  start_demo({});
  std::string id = window_id();
  ASSERT_FALSE(id.empty());
  // The window pixel in the middle of screen pixel (x, y), at twice the size.
  auto at = [](const RgbImage& picture, int x, int y) {
    return picture.pixel(x * 2 + 1, y * 2 + 1);
  };
  auto mark_is = [&](const RgbImage& picture, uint32_t colour) {
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        if (at(picture, CLICK_X + dx, CLICK_Y + dy) != colour) return false;
    return true;
  };
  RgbImage before = picture_when(
      id, [&](const RgbImage& picture) { return at(picture, WHITE_BAR_X, WHITE_BAR_Y) == WHITE; });
  ASSERT_EQ(at(before, WHITE_BAR_X, WHITE_BAR_Y), WHITE) << "the demo's picture did not come up";
  ASSERT_TRUE(mark_is(before, BLACK)) << "the spot is not black before the click";

  x_tool({"xdotool", "mousemove", "--window", id, std::to_string(CLICK_X * 2),
          std::to_string(CLICK_Y * 2), "click", "1"});
  // Away again, so that the pointer does not hide the mark.
  x_tool({"xdotool", "mousemove", "--window", id, "100", "100"});
  RgbImage after =
      picture_when(id, [&](const RgbImage& picture) { return mark_is(picture, YELLOW); });
  EXPECT_TRUE(mark_is(after, YELLOW))
      << "the click at (" << CLICK_X << "," << CLICK_Y << ") left no mark";

  x_tool({"xdotool", "key", "Escape"});
  EXPECT_TRUE(exited_with(demo_process_->wait_for(RUN_LIMIT), 0))
      << "Esc from the X server; the demo said: " << lmd_test::read_bytes(demo_output());
}

TEST_F(WindowTest, TheSpeakerSoundsThroughSdlAudio) {
  // SDL's disk driver stands in for a sound card: it writes what it plays to a file, in the
  // format asked for (44100 Hz, 16-bit, mono). Space sounds 440 Hz for 150 ms.
  constexpr int RATE = 44100;
  fs::path audio = dir_ / "audio.raw";
  fs::path script = dir_ / "input.txt";
  std::ofstream(script) << "wait 4\nkey Space\nwait 9\nkey Esc\n";
  start_demo({"LMD_INPUT=" + script.string(), "SDL_AUDIODRIVER=disk",
              "SDL_DISKAUDIOFILE=" + audio.string()});
  ASSERT_TRUE(exited_with(demo_process_->wait_for(RUN_LIMIT), 0))
      << lmd_test::read_bytes(demo_output());

  std::string bytes = lmd_test::read_bytes(audio);
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  auto first = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
  ASSERT_NE(first, samples.end()) << "no tone in " << samples.size() << " samples";
  auto last = std::find_if(samples.rbegin(), samples.rend(), [](int16_t s) { return s != 0; });
  EXPECT_GT(first - samples.begin(), RATE / 10) << "silence before the key";
  EXPECT_GT(last - samples.rbegin(), 0) << "silence after nosound";
  std::vector<int16_t> tone(first, last.base());
  int rises = 0;
  for (size_t i = 0; i < tone.size(); ++i) {
    ASSERT_EQ(std::abs(tone[i]), pc::SquareWave::AMPLITUDE) << "a square wave, sample " << i;
    if (i > 0 && tone[i - 1] < 0 && tone[i] > 0) ++rises;
  }
  double seconds = static_cast<double>(tone.size()) / RATE;
  EXPECT_NEAR(rises / seconds, 440, 440 * 0.03) << "over " << seconds << " s";
  EXPECT_GT(seconds, 0.1);
}

}  // namespace
