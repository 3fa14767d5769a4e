/*
 * The outline is stroked after the fill, so a fill that reaches the edge pixels cannot cover it.
 */
#include "shell/widgets/frame.h"

#include "shell/platform/graphics.h"

namespace lmd {

Frame::Frame(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t fill_color,
             uint16_t text_color, uint16_t outline_color)
    : Widget(parent, x1, y1, x2, y2, fill_color, text_color), outline_color(outline_color) {}

void Frame::draw() {
  fill();
  setcolor(outline_color);
  rectangle(x1, y1, x2, y2);
}

}  // namespace lmd
