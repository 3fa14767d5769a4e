/*
 * Draws text from the 8x8 bitmap font, enlarged by a whole number. Each character is laid out in
 * text coordinates, u along the line and v across it, and the TextFrame maps these to the screen.
 * Cells wholly off the screen are skipped before their glyph is looked up.
 */
#include <algorithm>
#include <cstring>

#include "shell/platform/fonts.h"
#include "shell/platform/raster.h"
#include "shell/platform/text_render.h"

namespace lmd::gfx {

namespace {

constexpr int CELL = 8;

// Whether any pixel of the character cell that starts at `u` lies on the screen.
bool cell_visible(const TextFrame& frame, int u, int extent) {
  // The mapped corners may come in either order, so the test takes the larger and smaller of each
  // pair.
  int last = extent - 1;
  int xa = frame.screen_x(u, 0), xb = frame.screen_x(u + last, last);
  int ya = frame.screen_y(u, 0), yb = frame.screen_y(u + last, last);
  return std::max(xa, xb) >= 0 && std::min(xa, xb) < pc::SCREEN_WIDTH && std::max(ya, yb) >= 0 &&
         std::min(ya, yb) < pc::SCREEN_HEIGHT;
}

}  // namespace

int bitmap_text_width(const char* text, int size) {
  return static_cast<int>(std::strlen(text)) * CELL * size;
}

int bitmap_text_height(int size) { return CELL * size; }

void draw_bitmap_text(pc::Vga& vga, const TextFrame& frame, const char* text, int size,
                      uint8_t colour) {
  int extent = CELL * size;
  for (int u0 = 0; *text; ++text, u0 += extent) {
    if (!cell_visible(frame, u0, extent)) continue;
    // Without the cast, a character above 127 could be a negative index where char is signed.
    const fonts::Glyph8x8& glyph = fonts::BITMAP_8X8[static_cast<uint8_t>(*text)];
    for (int row = 0; row < CELL; ++row) {
      unsigned bits = glyph[row];
      int v = row * size;
      // Each run of set bits is one block, so big sizes cost no more than small ones.
      for (int col = 0; col < CELL;) {
        if (!(bits & (0x80u >> col))) {
          ++col;
          continue;
        }
        int first = col;
        while (col < CELL && (bits & (0x80u >> col))) ++col;
        // Both ends are inclusive: bits 0x18 at size 2 set columns 3 and 4, giving u0 + 6 to u0 +
        // 9.
        int u1 = u0 + first * size, u2 = u0 + col * size - 1;
        if (size == 1 && u1 == u2) {
          raster::plot(vga, frame.screen_x(u1, v), frame.screen_y(u1, v), colour);
          continue;
        }
        raster::fill_rect(vga, frame.screen_x(u1, v), frame.screen_y(u1, v),
                          frame.screen_x(u2, v + size - 1), frame.screen_y(u2, v + size - 1),
                          colour);
      }
    }
  }
}

}  // namespace lmd::gfx
