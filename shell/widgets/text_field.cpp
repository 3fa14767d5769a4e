#include "shell/widgets/text_field.h"

#include "shell/platform/graphics.h"
#include "shell/widgets/hidden_pointer.h"

namespace lmd {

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
