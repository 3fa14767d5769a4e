/*
 * Paints a filled face and then a bevel of one-pixel lines over its edge, with the pointer hidden
 * throughout.
 */
#include "shell/widgets/panel.h"

#include "shell/platform/graphics.h"
#include "shell/widgets/hidden_pointer.h"

namespace lmd {

Panel::Panel(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t sunken,
             uint16_t fill_color, uint16_t text_color)
    : Widget(parent, x1, y1, x2, y2, fill_color, text_color), sunken(sunken) {}

void Panel::draw() {
  HiddenPointer hidden;
  fill();
  // Light from the top left: a raised panel is white there and black at the bottom right.
  const int a = sunken == 1 ? WHITE : BLACK;
  const int b = sunken == 1 ? BLACK : WHITE;
  struct Stroke {
    int colour;
    int from_x, from_y, to_x, to_y;
  };
  // The strokes stop short of each other at the corners, so no pixel gets two colours: the bottom
  // left and top right corners belong to a, the top left to b. The inner light grey lines are the
  // same for both looks.
  const Stroke strokes[] = {
      {a, x1, y2, x2, y2},
      {a, x2, y2, x2, y1},
      {a, x1 + 1, y2 - 1, x2 - 1, y2 - 1},
      {a, x2 - 1, y2 - 1, x2 - 1, y1 + 1},
      {b, x1, y2 - 1, x1, y1},
      {b, x1, y1, x2 - 1, y1},
      {LIGHTGRAY, x1 + 1, y2 - 2, x1 + 1, y1 + 1},
      {LIGHTGRAY, x1 + 1, y1 + 1, x2 - 2, y1 + 1},
  };
  for (const Stroke& stroke : strokes) {
    setcolor(stroke.colour);
    line(stroke.from_x, stroke.from_y, stroke.to_x, stroke.to_y);
  }
}

}  // namespace lmd
