/*
 * Brings up a fresh machine and graphics library for each test, then reduces what was drawn to
 * values that are easy to compare. A test draws, takes ink_box of the screen and compares it with
 * box_of; the stream operator makes a mismatch readable.
 */
#pragma once
// A headless machine in graphics mode through the BGI calls, and pixel helpers for the
// graphics library's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>

#include "pc/machine.h"
#include "shell/platform/graphics.h"

namespace lmd_test {

class GraphicsTest : public ::testing::Test {
 protected:
  // The driver and font are registered before initgraph needs them. A failed assertion here keeps
  // the test body from running.
  void SetUp() override {
    lmd::reset_graphics_library();
    lmd::registerbgidriver(lmd::EGAVGA_driver);
    lmd::registerbgifont(lmd::gothic_font);
    int driver = lmd::VGA, mode = lmd::VGAHI;
    lmd::initgraph(&driver, &mode, "");
    ASSERT_EQ(lmd::graphresult(), lmd::grOk);
  }

  pc::Vga& vga() { return scope_->vga(); }
  uint8_t at(int x, int y) { return vga().pixel(x, y); }

  // Built with the fixture, so the machine exists before SetUp makes its first call.
  pc::MachineScope scope_{pc::headless_test_config()};
};

// The smallest rectangle holding every pixel that is not colour 0; empty if none is.
struct InkBox {
  bool empty = true;
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const InkBox&) const = default;
};

inline InkBox ink_box(const pc::Vga& vga) {
  InkBox box;
  for (int y = 0; y < pc::SCREEN_HEIGHT; ++y)
    for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
      if (!vga.pixel(x, y)) continue;
      // The first pixel sets all four edges; starting from 0, left and top could never grow.
      // Pixels (9, 2) and (5, 3) give (5, 2)-(9, 3).
      if (box.empty) box = InkBox{false, x, y, x, y};
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  return box;
}

// Edges are inclusive: a single pixel is box_of(4, 7, 4, 7).
inline InkBox box_of(int left, int top, int right, int bottom) {
  return InkBox{false, left, top, right, bottom};
}

inline std::ostream& operator<<(std::ostream& out, const InkBox& box) {
  if (box.empty) return out << "(nothing)";
  return out << "(" << box.left << ", " << box.top << ")-(" << box.right << ", " << box.bottom
             << ")";
}

inline int count_colour(const pc::Vga& vga, uint8_t colour) {
  int n = 0;
  for (int i = 0; i < pc::SCREEN_WIDTH * pc::SCREEN_HEIGHT; ++i) n += vga.pixels()[i] == colour;
  return n;
}

}  // namespace lmd_test
