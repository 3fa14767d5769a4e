#include <algorithm>

#include "shell/platform/fonts.h"
#include "shell/platform/raster.h"
#include "shell/platform/text_render.h"

namespace lmd::gfx {

namespace {

using fonts::GOTHIC_GLYPHS;
using fonts::GOTHIC_POINTS;
using fonts::PEN_UP;

// Size n draws n/3 pixels per Hershey unit: at size 4 "Tandor" is 144 pixels wide, the
// capitals 29 rows high and the font 38 rows from cap top to the descenders.
constexpr int UNITS_DIVISOR = 3;

// The font's vertical measures in Hershey units, read off its own glyphs.
struct Metrics {
  int cap_top = 0, baseline = 0, descender = 0;
};

const fonts::StrokeGlyph* glyph_of(char c) {
  int code = static_cast<unsigned char>(c);
  if (code < fonts::GOTHIC_FIRST_CHAR || code > fonts::GOTHIC_LAST_CHAR) return nullptr;
  return &GOTHIC_GLYPHS[code - fonts::GOTHIC_FIRST_CHAR];
}

// Lowest and highest y of a glyph's points.
std::pair<int, int> y_range(char c) {
  const fonts::StrokeGlyph* glyph = glyph_of(c);
  int low = 0, high = 0;
  bool any = false;
  for (int i = glyph->first; i < glyph->first + glyph->count; ++i) {
    fonts::StrokePoint p = GOTHIC_POINTS[i];
    if (p.x == PEN_UP) continue;
    low = any ? std::min<int>(low, p.y) : p.y;
    high = any ? std::max<int>(high, p.y) : p.y;
    any = true;
  }
  return {low, high};
}

const Metrics& metrics() {
  static const Metrics measured = [] {
    auto [cap_top, baseline] = y_range('H');
    return Metrics{cap_top, baseline, y_range('g').second};
  }();
  return measured;
}

// Hershey units to pixels, rounded to the nearest, halves upwards.
int pixels(int units, int size) {
  int scaled = 2 * units * size + UNITS_DIVISOR;
  int divisor = 2 * UNITS_DIVISOR;
  return scaled >= 0 ? scaled / divisor : -((-scaled + divisor - 1) / divisor);
}

int advance(const fonts::StrokeGlyph* glyph) { return glyph ? glyph->right - glyph->left : 0; }

}  // namespace

int stroke_text_width(const char* text, int size) {
  int units = 0;
  for (; *text; ++text) units += advance(glyph_of(*text));
  return pixels(units, size);
}

int stroke_cap_height(int size) { return pixels(metrics().baseline - metrics().cap_top, size) + 1; }

int stroke_text_height(int size) {
  return pixels(metrics().descender - metrics().cap_top, size) + 1;
}

void draw_stroke_text(pc::Vga& vga, const TextFrame& frame, const char* text, int size,
                      uint8_t colour) {
  int cap_top = metrics().cap_top;
  for (int pen = 0; *text; ++text) {
    const fonts::StrokeGlyph* glyph = glyph_of(*text);
    if (!glyph) continue;
    bool down = false;
    int last_x = 0, last_y = 0;
    for (int i = glyph->first; i < glyph->first + glyph->count; ++i) {
      fonts::StrokePoint p = GOTHIC_POINTS[i];
      if (p.x == PEN_UP) {
        down = false;
        continue;
      }
      int u = pixels(pen + p.x - glyph->left, size), v = pixels(p.y - cap_top, size);
      int x = frame.screen_x(u, v), y = frame.screen_y(u, v);
      if (down) raster::line(vga, last_x, last_y, x, y, colour);
      last_x = x;
      last_y = y;
      down = true;
    }
    pen += advance(glyph);
  }
}

}  // namespace lmd::gfx
