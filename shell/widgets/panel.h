#pragma once
// A rectangle with a two-pixel bevel, raised or sunken.
#include "shell/widgets/widget.h"

namespace lmd {

inline constexpr uint16_t RAISED = 0;  // the value of sunken for a raised bevel
inline constexpr uint16_t SUNKEN = 1;

class Panel : public Widget {
 public:
  // sunken: only 1 draws sunken; every other value raised.
  Panel(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t sunken,
        uint16_t fill_color, uint16_t text_color);

  // The face in fill_color and the eight bevel lines; hides the pointer.
  void draw() override;

  uint16_t sunken;
};

}  // namespace lmd
