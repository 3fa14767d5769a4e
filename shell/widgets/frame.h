#pragma once
// A filled rectangle with a one-pixel outline.
#include "shell/widgets/widget.h"

namespace lmd {

class Frame : public Widget {
 public:
  Frame(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t fill_color,
        uint16_t text_color, uint16_t outline_color);

  // Leaves the pointer alone.
  void draw() override;

  uint16_t outline_color;
};

}  // namespace lmd
