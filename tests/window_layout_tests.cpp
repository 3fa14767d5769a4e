// Where the 640x480 screen lies in a window of any size, and which screen pixel a window
// pixel shows.
#include <gtest/gtest.h>

#include "pc/host/window_layout.h"

namespace {

TEST(WindowLayout, TheLargestWholeScaleThatFitsCentred) {
  struct Case {
    int width, height;
    pc::WindowLayout layout;
  };
  // The smaller quotient sets the scale: 2000 / 640 is 3 but 960 / 480 is 2, which leaves (2000 -
  // 1280) / 2 = 360 at the left. Odd remainders round down, 639 / 2 to 319. For 600x400 the scale
  // stays 1 and the offsets 0.
  constexpr Case CASES[] = {
      {640, 480, {1, 0, 0}},     {1280, 960, {2, 0, 0}},     {1279, 960, {1, 319, 240}},
      {1300, 1000, {2, 10, 20}}, {2000, 960, {2, 360, 0}},   {1920, 1440, {3, 0, 0}},
      {600, 400, {1, 0, 0}},     {3000, 500, {1, 1180, 10}},
  };
  for (const Case& c : CASES)
    EXPECT_EQ(pc::fit_screen(c.width, c.height), c.layout) << c.width << "x" << c.height;
}

TEST(WindowLayout, WindowPixelsMapToScreenPixelsWithTheEdgeHoldingOutside) {
  pc::WindowLayout layout = pc::fit_screen(1300, 1000);  // scale 2 at (10, 20)
  struct Case {
    int x, y, screen_x, screen_y;
  };
  // Subtract the offset, divide by the scale, then clamp: 650 gives 640 / 2 = 320, and 1299 gives
  // 644, held at 639.
  constexpr Case CASES[] = {
      {10, 20, 0, 0}, {11, 21, 0, 0}, {12, 22, 1, 1},        {1289, 979, 639, 479},
      {0, 0, 0, 0},   {5, 15, 0, 0},  {1299, 999, 639, 479}, {650, 500, 320, 240},
  };
  for (const Case& c : CASES) {
    EXPECT_EQ(layout.screen_x(c.x), c.screen_x) << c.x;
    EXPECT_EQ(layout.screen_y(c.y), c.screen_y) << c.y;
  }
}

}  // namespace
