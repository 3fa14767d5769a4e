/*
 * Lays a string out as a box according to the current font, size, direction and justification,
 * then hands that box to the bitmap or the stroke renderer. draw_text is the common path:
 * outtextxy gives it a point, and outtext gives it the current position and may move that
 * afterwards. The style lives in the shared context, where settextstyle lets GOTHIC_FONT in only
 * once it is registered.
 */
#include "shell/platform/graphics.h"
#include "shell/platform/graphics_context.h"
#include "shell/platform/text_render.h"

namespace lmd {

namespace {

using gfx::context;

constexpr int MAX_CHARSIZE = 10;

bool gothic() { return context().text.font == GOTHIC_FONT; }

// The font's natural size stands for 0: 1 for the bitmap font, 4 for a stroked one.
int effective_size() {
  int size = context().text.charsize;
  return size == 0 ? (gothic() ? 4 : 1) : size;
}

int width_of(const char* text) {
  if (!text) return 0;
  return gothic() ? gfx::stroke_text_width(text, effective_size())
                  : gfx::bitmap_text_width(text, effective_size());
}

// Across the text: the glyph cell, or for the stroked font its capitals.
int placement_height() {
  // Descenders are not counted for the stroked font and hang below the box, which is why this
  // differs from textheight.
  return gothic() ? gfx::stroke_cap_height(effective_size())
                  : gfx::bitmap_text_height(effective_size());
}

// Where a box of `extent` pixels starts so that the justification holds at `at`.
int horizontal_start(int at, int extent, int horiz) {
  // Centred at 100, 9 pixels start at 96 and end at 104. Right-justified at 100, 10 pixels start
  // at 91, so the last one lies on 100.
  if (horiz == CENTER_TEXT) return at - extent / 2;
  return horiz == RIGHT_TEXT ? at - extent + 1 : at;
}

int vertical_start(int at, int extent, int vert) {
  if (vert == CENTER_TEXT) return at - extent / 2;
  return vert == BOTTOM_TEXT ? at - extent + 1 : at;
}

void draw_text(int x, int y, const char* text) {
  pc::Vga* vga = gfx::screen();
  if (!vga || !text) return;
  const gfx::TextStyle& style = context().text;
  gfx::TextFrame frame;
  frame.length = width_of(text);
  frame.vertical = style.direction == VERT_DIR;
  int across = placement_height();
  // Vertical text swaps the sides of the box, so horizontal justification then works on the glyph
  // height and vertical justification on the text length.
  int box_w = frame.vertical ? across : frame.length;
  int box_h = frame.vertical ? frame.length : across;
  frame.left = horizontal_start(x, box_w, style.horiz);
  frame.top = vertical_start(y, box_h, style.vert);
  if (gothic())
    gfx::draw_stroke_text(*vga, frame, text, effective_size(), context().color);
  else
    gfx::draw_bitmap_text(*vga, frame, text, effective_size(), context().color);
  vga->mark_changed();
}

}  // namespace

void settextstyle(int font, int direction, int charsize) {
  if (font < DEFAULT_FONT || font > 10) return gfx::set_result(grInvalidFontNum);
  if (direction != HORIZ_DIR && direction != VERT_DIR) return gfx::set_result(grError);
  gfx::TextStyle& style = context().text;
  style.direction = direction;
  // Zero is stored as it is, because effective_size turns it into 1 or 4 depending on the font.
  style.charsize = charsize < 0 ? 1 : charsize > MAX_CHARSIZE ? MAX_CHARSIZE : charsize;
  style.font = font;
  // Direction and size are already stored here, so they also apply when the font falls back to
  // DEFAULT_FONT.
  if (font == GOTHIC_FONT && context().gothic_registered) return;
  style.font = DEFAULT_FONT;
  if (font != DEFAULT_FONT) gfx::set_result(grFontNotFound);
}

void settextjustify(int horiz, int vert) {
  auto valid = [](int v) { return v >= 0 && v <= 2; };
  // If either value is bad, neither is changed.
  if (!valid(horiz) || !valid(vert)) return gfx::set_result(grError);
  context().text.horiz = horiz;
  context().text.vert = vert;
}

int textwidth(const char* text) { return width_of(text); }

// The height depends on font and size alone, so the text is ignored.
int textheight(const char*) {
  return gothic() ? gfx::stroke_text_height(effective_size())
                  : gfx::bitmap_text_height(effective_size());
}

void outtextxy(int x, int y, const char* text) { draw_text(gfx::coord(x), gfx::coord(y), text); }

void outtext(const char* text) {
  gfx::GraphicsContext& c = context();
  draw_text(c.cp_x, c.cp_y, text);
  // Vertical, centred or right-justified text leaves the position where it was.
  if (c.text.direction == HORIZ_DIR && c.text.horiz == LEFT_TEXT)
    c.cp_x = static_cast<int16_t>(c.cp_x + width_of(text));
}

}  // namespace lmd
