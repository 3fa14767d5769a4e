#pragma once
// The two fonts drawn into a placed text box. Text space has u along the text from its
// start and v across it from the box's top edge (the glyphs' top for horizontal text); a
// frame maps text space onto the screen.
#include <cstdint>

#include "pc/hardware/vga.h"

namespace lmd::gfx {

struct TextFrame {
  int left = 0, top = 0;  // top-left screen pixel of the box
  int length = 0;         // the box's extent along the text
  bool vertical = false;  // turned counter-clockwise: u runs up the screen, v to the right

  int screen_x(int u, int v) const { return vertical ? left + v : left + u; }
  int screen_y(int u, int v) const { return vertical ? top + length - 1 - u : top + v; }
};

// DEFAULT_FONT: 8x8 cells times `size`.
int bitmap_text_width(const char* text, int size);
int bitmap_text_height(int size);
void draw_bitmap_text(pc::Vga& vga, const TextFrame& frame, const char* text, int size,
                      uint8_t colour);

// GOTHIC_FONT at BGI size `size` (1..10).
int stroke_text_width(const char* text, int size);
// The capitals' height, top and baseline rows included: the box that placement uses.
int stroke_cap_height(int size);
// From the capitals' top to the bottom of the descenders.
int stroke_text_height(int size);
void draw_stroke_text(pc::Vga& vga, const TextFrame& frame, const char* text, int size,
                      uint8_t colour);

}  // namespace lmd::gfx
