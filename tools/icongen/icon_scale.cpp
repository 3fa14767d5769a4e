/*
 * Maps each icon pixel back to a rectangle in source coordinates and averages the source cells it
 * touches, a cell's weight being its covered width times its covered height.
 */
#include "tools/icongen/icon_scale.h"

#include <algorithm>
#include <cmath>

namespace icongen {

namespace {

// How much of source cell [cell, cell + 1) lies inside [from, to).
double overlap(int cell, double from, double to) {
  // The outer max turns the negative length of a cell outside the range into 0.
  return std::max(0.0, std::min(to, cell + 1.0) - std::max(from, static_cast<double>(cell)));
}

}  // namespace

RgbPicture scale_to_square(const RgbPicture& picture, int side) {
  RgbPicture icon;
  icon.width = icon.height = side;
  icon.rgb.assign(static_cast<size_t>(side) * side * 3, 0);
  // Source pixels per icon pixel: 3 wide to side 2 gives 1.5, so icon column 0 takes column 0 with
  // weight 1 and column 1 with 0.5.
  const double step_x = static_cast<double>(picture.width) / side;
  const double step_y = static_cast<double>(picture.height) / side;
  for (int y = 0; y < side; ++y) {
    const double top = y * step_y, bottom = (y + 1) * step_y;
    for (int x = 0; x < side; ++x) {
      const double left = x * step_x, right = (x + 1) * step_x;
      double sum[3] = {0, 0, 0};
      double weight = 0;
      // The height test keeps the index inside the picture should bottom round up past the last
      // row.
      for (int sy = static_cast<int>(top); sy < picture.height && sy < bottom; ++sy) {
        const double wy = overlap(sy, top, bottom);
        for (int sx = static_cast<int>(left); sx < picture.width && sx < right; ++sx) {
          const double w = wy * overlap(sx, left, right);
          const uint8_t* in = &picture.rgb[(static_cast<size_t>(sy) * picture.width + sx) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += w * in[c];
          weight += w;
        }
      }
      uint8_t* out = &icon.rgb[(static_cast<size_t>(y) * side + x) * 3];
      for (int c = 0; c < 3; ++c)
        out[c] = static_cast<uint8_t>(weight > 0 ? std::lround(sum[c] / weight) : 0);
    }
  }
  return icon;
}

}  // namespace icongen
