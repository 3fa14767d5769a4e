/*
 * Draws bars, lines, outlines and single pixels with the settings in the shared graphics context.
 * Each drawing call gets the screen from gfx::screen(), cuts its coordinates to 16 bits, leaves
 * clipping to raster and then marks the screen changed. Outside graphics mode the screen is null
 * and the call ends there, with the error already recorded.
 */
#include "shell/platform/graphics.h"
#include "shell/platform/graphics_context.h"
#include "shell/platform/raster.h"

namespace lmd {

using gfx::coord;

void bar(int left, int top, int right, int bottom) {
  pc::Vga* vga = gfx::screen();
  if (!vga) return;
  const gfx::GraphicsContext& c = gfx::context();
  // An empty fill still paints: it covers the area with colour 0.
  uint8_t colour = c.fill_pattern == EMPTY_FILL ? uint8_t{BLACK} : c.fill_color;
  raster::fill_rect(*vga, coord(left), coord(top), coord(right), coord(bottom), colour);
  vga->mark_changed();
}

void line(int x1, int y1, int x2, int y2) {
  pc::Vga* vga = gfx::screen();
  if (!vga) return;
  raster::line(*vga, coord(x1), coord(y1), coord(x2), coord(y2), gfx::context().color);
  vga->mark_changed();
}

void rectangle(int left, int top, int right, int bottom) {
  pc::Vga* vga = gfx::screen();
  if (!vga) return;
  int l = coord(left), t = coord(top), r = coord(right), b = coord(bottom);
  uint8_t colour = gfx::context().color;
  // The sides overlap at the corners, which is harmless because they overwrite with one colour.
  raster::fill_rect(*vga, l, t, r, t, colour);
  raster::fill_rect(*vga, l, b, r, b, colour);
  raster::fill_rect(*vga, l, t, l, b, colour);
  raster::fill_rect(*vga, r, t, r, b, colour);
  vga->mark_changed();
}

void putpixel(int x, int y, int color) {
  pc::Vga* vga = gfx::screen();
  if (!vga) return;
  raster::plot(*vga, coord(x), coord(y), gfx::colour_number(color));
  vga->mark_changed();
}

unsigned getpixel(int x, int y) {
  pc::Vga* vga = gfx::screen();
  if (!vga) return 0;
  int cx = coord(x), cy = coord(y);
  return raster::on_screen(cx, cy) ? vga->pixel(cx, cy) : 0;
}

}  // namespace lmd
