#include "shell/widgets/text_field.h"

#include "shell/platform/graphics.h"
#include "shell/widgets/hidden_pointer.h"

namespace lmd {

namespace {

constexpr int CELL_SIZE = 8;  // the default font's cells, which all field layout assumes

}  // namespace

TextField::TextField(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                     uint16_t sunken, uint16_t fill_color, uint16_t text_color)
    : Panel(parent, x1, y1, x2, y2, sunken, fill_color, text_color) {}

void TextField::draw() {
  Panel::draw();
  HiddenPointer hidden;
  // Paints over the bevel's inner ring: a one-pixel edge around a flat face.
  setcolor(fill_color);
  rectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
}

int16_t TextField::text_room() const {
  const int left = x1 + margin;
  const int top = y1 + (y2 - y1) / 2 - CELL_SIZE / 2;
  if (top < y1 || top + CELL_SIZE - 1 > y2 || x2 < left) return 0;
  return static_cast<int16_t>((x2 - left + 1) / CELL_SIZE);
}

void TextField::show_text(const char* text) {
  draw();
  HiddenPointer hidden;
  moveto(x1 + margin, y1 + (y2 - y1) / 2);
  settextjustify(LEFT_TEXT, CENTER_TEXT);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
  setcolor(text_color);
  outtext(text ? text : "");
}

}  // namespace lmd
