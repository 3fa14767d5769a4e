/*
 * Checks how the graphics library enters, re-enters and leaves graphics mode, and which codes it
 * reports on the way. The first fixture begins with a reset library on a headless machine, so its
 * tests register drivers and call initgraph themselves; the second begins with graphics mode
 * already on. A failing call leaves its code for graphresult, which the tests read straight after
 * the call they check. The machine's own side, such as the mode and the DAC, is read through
 * scope_ and vga().
 */
#include <cstdlib>
#include <string>

#include "tests/support/graphics_fixture.h"

namespace {

using namespace lmd;

// A machine in graphics mode is what initgraph must give; none of these start from one.
class InitgraphTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_graphics_library(); }
  // As a member, the machine is constructed before SetUp runs, so it already exists when the
  // library is reset.
  pc::MachineScope scope_{pc::headless_test_config()};
};

TEST_F(InitgraphTest, NeedsTheRegisteredDriver) {
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grFileNotFound);
  EXPECT_EQ(driver, grFileNotFound);
  EXPECT_FALSE(scope_->in_graphics());

  // Each block is first offered to the registration call of the other kind, which must refuse it.
  // A successful registration returns the driver or font number rather than grOk.
  EXPECT_EQ(registerbgidriver(gothic_font), grInvalidDriver);
  EXPECT_EQ(registerbgifont(EGAVGA_driver), grInvalidFont);
  EXPECT_EQ(registerbgidriver(EGAVGA_driver), VGA);
  EXPECT_EQ(registerbgifont(gothic_font), GOTHIC_FONT);
  driver = VGA;
  initgraph(&driver, &mode, "");
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_TRUE(scope_->in_graphics());
}

TEST_F(InitgraphTest, DriversAndModes) {
  registerbgidriver(EGAVGA_driver);
  struct Case {
    int driver, mode;
    int result, driver_after, mode_after;
  };
  // On failure the driver variable takes the error code and the mode stays as passed: {VGA, 1}
  // ends as {grInvalidMode, 1}.
  const Case cases[] = {
      {DETECT, 0, grOk, VGA, VGAHI},
      {VGA, VGAHI, grOk, VGA, VGAHI},
      {VGA, 1, grInvalidMode, grInvalidMode, 1},
      {3, 0, grInvalidDriver, grInvalidDriver, 0},
  };
  for (const Case& c : cases) {
    int driver = c.driver, mode = c.mode;
    initgraph(&driver, &mode, "");
    SCOPED_TRACE(::testing::Message() << "initgraph(" << c.driver << ", " << c.mode << ")");
    EXPECT_EQ(graphresult(), c.result);
    EXPECT_EQ(driver, c.driver_after);
    EXPECT_EQ(mode, c.mode_after);
    closegraph();
  }
}

TEST_F(InitgraphTest, ResultIsReadOnce) {
  setfillstyle(9, WHITE);
  EXPECT_EQ(graphresult(), grError);
  EXPECT_EQ(graphresult(), grOk);
}

TEST_F(InitgraphTest, ErrorMessages) {
  const std::pair<int, const char*> messages[] = {
      {grOk, "No error"},
      {grNotDetected, "Graphics hardware not detected"},
      {grFileNotFound, "Device driver file not found"},
      {grFontNotFound, "Font file not found"},
      {grInvalidMode, "Invalid graphics mode for selected driver"},
      {grError, "Graphics error"},
      {-99, "Unknown graphics error"},
  };
  for (auto [code, text] : messages) EXPECT_STREQ(grapherrormsg(code), text) << code;
}

TEST_F(InitgraphTest, ADisplayThatCannotOpenIsNotDetected) {
  pc::MachineConfig config = pc::headless_test_config();
  config.video = pc::VideoMode::Window;
  pc::MachineScope window_machine(config);
  const char* before = std::getenv("SDL_VIDEODRIVER");
  // The value is copied because setenv may invalidate the pointer getenv gave. Later `before` is
  // only tested for null, which tells an unset variable from an empty one.
  std::string saved = before ? before : "";
  setenv("SDL_VIDEODRIVER", "lmd-no-such-video-driver", 1);
  registerbgidriver(EGAVGA_driver);
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  if (before)
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(graphresult(), grNotDetected);
  EXPECT_EQ(driver, grNotDetected);
  EXPECT_STRNE(graphics_host_error(), "");
  EXPECT_FALSE(window_machine->in_graphics());
}

class GraphicsStateTest : public lmd_test::GraphicsTest {};

TEST_F(GraphicsStateTest, InitgraphStartsFromTheDefaults) {
  EXPECT_EQ(getmaxx(), 639);
  EXPECT_EQ(getmaxy(), 479);
  EXPECT_EQ(getcolor(), WHITE);
  setcolor(RED);
  moveto(5, 6);
  setrgbpalette(1, 63, 0, 0);
  int driver = VGA, mode = VGAHI;
  // This second initgraph runs without a closegraph and must still undo the three changes above.
  initgraph(&driver, &mode, "");
  EXPECT_EQ(getcolor(), WHITE);
  EXPECT_EQ(getx(), 0);
  EXPECT_EQ(gety(), 0);
  EXPECT_EQ(vga().dac(1), (pc::Rgb6{0, 0, 42})) << "the mode set reloads the DAC";
}

TEST_F(GraphicsStateTest, PaletteCalls) {
  setrgbpalette(200, 1, 2, 3);
  EXPECT_EQ(vga().dac(200), (pc::Rgb6{1, 2, 3}));
  setpalette(3, 42);
  EXPECT_EQ(vga().palette_entry(3), 42);
  // The two calls have different index limits: setpalette takes 16 entries, so 16 is the first bad
  // index, while setrgbpalette reaches 256 DAC registers.
  setpalette(16, 1);
  EXPECT_EQ(graphresult(), grError);
  setrgbpalette(256, 1, 1, 1);
  EXPECT_EQ(graphresult(), grError);
}

TEST_F(GraphicsStateTest, CleardeviceBlanksAndHomes) {
  setfillstyle(SOLID_FILL, WHITE);
  bar(0, 0, 639, 479);
  moveto(100, 100);
  cleardevice();
  EXPECT_EQ(lmd_test::count_colour(vga(), BLACK), 640 * 480);
  EXPECT_EQ(getx(), 0);
}

TEST_F(GraphicsStateTest, ClosegraphLeavesTheMode) {
  closegraph();
  EXPECT_FALSE(scope_->in_graphics());
  palettetype palette{};
  getpalette(&palette);
  EXPECT_EQ(graphresult(), grNoInitGraph);
}

}  // namespace
