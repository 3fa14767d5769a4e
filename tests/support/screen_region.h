#pragma once
// The colour numbers of a screen rectangle, row by row, for comparing what the screen
// showed with what it shows later or with a reference drawn at the same place.
#include <cstdint>
#include <vector>

#include "pc/hardware/vga.h"

namespace lmd_test {

struct Region {
  int left, top, right, bottom;  // edges included
};

inline std::vector<uint8_t> pixels_of(const pc::Vga& vga, Region r) {
  std::vector<uint8_t> out;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) out.push_back(vga.pixel(x, y));
  return out;
}

// The whole screen, row by row.
inline std::vector<uint8_t> screen_pixels(const pc::Vga& vga) {
  return std::vector<uint8_t>(vga.pixels(), vga.pixels() + pc::SCREEN_WIDTH * pc::SCREEN_HEIGHT);
}

inline int count_in(const pc::Vga& vga, Region r, uint8_t colour) {
  int n = 0;
  for (uint8_t pixel : pixels_of(vga, r)) n += pixel == colour;
  return n;
}

}  // namespace lmd_test
