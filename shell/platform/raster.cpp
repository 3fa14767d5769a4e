#include "shell/platform/raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace lmd::raster {

namespace {

constexpr int MAX_X = pc::SCREEN_WIDTH - 1;
constexpr int MAX_Y = pc::SCREEN_HEIGHT - 1;

// 16-bit end points are never further apart; the walk stops there whatever is passed.
constexpr int MAX_STEPS = 0x10000;

}  // namespace

void fill_rect(pc::Vga& vga, int x1, int y1, int x2, int y2, uint8_t colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, MAX_X);
  y2 = std::min(y2, MAX_Y);
  if (x1 > x2 || y1 > y2) return;
  uint8_t* row = vga.pixels() + y1 * pc::SCREEN_WIDTH + x1;
  for (int y = y1; y <= y2; ++y, row += pc::SCREEN_WIDTH) std::memset(row, colour, x2 - x1 + 1);
}

void line(pc::Vga& vga, int x1, int y1, int x2, int y2, uint8_t colour) {
  if (y1 == y2 || x1 == x2) return fill_rect(vga, x1, y1, x2, y2, colour);
  if ((x1 < 0 && x2 < 0) || (x1 > MAX_X && x2 > MAX_X) || (y1 < 0 && y2 < 0) ||
      (y1 > MAX_Y && y2 > MAX_Y))
    return;
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  bool x_major = dx >= dy;
  // Walking always from the lower end along the major axis makes the pixels independent
  // of the order of the end points.
  if (x_major ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int major = x_major ? dx : dy, minor = x_major ? dy : dx;
  int step = x_major ? (y2 > y1 ? 1 : -1) : (x2 > x1 ? 1 : -1);
  int error = 2 * minor - major;
  int x = x1, y = y1;
  for (int i = 0; i <= major && i <= MAX_STEPS; ++i) {
    plot(vga, x, y, colour);
    if (error > 0) {
      (x_major ? y : x) += step;
      error -= 2 * major;
    }
    error += 2 * minor;
    ++(x_major ? x : y);
  }
}

}  // namespace lmd::raster
