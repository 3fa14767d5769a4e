#pragma once
// Pixel-level drawing on the framebuffer, clipped to the screen. Any int coordinates are
// accepted; loops only ever run over the visible part or one 16-bit span.
#include <cstdint>

#include "pc/hardware/vga.h"

namespace lmd::raster {

inline bool on_screen(int x, int y) {
  return static_cast<unsigned>(x) < static_cast<unsigned>(pc::SCREEN_WIDTH) &&
         static_cast<unsigned>(y) < static_cast<unsigned>(pc::SCREEN_HEIGHT);
}

inline void plot(pc::Vga& vga, int x, int y, uint8_t colour) {
  if (on_screen(x, y)) vga.pixels()[y * pc::SCREEN_WIDTH + x] = colour;
}

// Both corners included, in either order.
void fill_rect(pc::Vga& vga, int x1, int y1, int x2, int y2, uint8_t colour);
// Bresenham, both end points drawn; the same pixels whichever end comes first.
void line(pc::Vga& vga, int x1, int y1, int x2, int y2, uint8_t colour);

}  // namespace lmd::raster
