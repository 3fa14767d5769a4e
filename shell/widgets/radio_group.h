#pragma once
// A grid of buttons of which the last one clicked is the selected option.
#include <array>
#include <cstdint>
#include <memory>

#include "shell/widgets/button.h"

namespace lmd {

inline constexpr int16_t RADIO_MAX_BUTTONS = 50;

class RadioGroup : public Widget {
 public:
  // option_count is held to 1..RADIO_MAX_BUTTONS and columns to 1 or more. The buttons
  // fill the rectangle exactly, row by row.
  RadioGroup(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t option_count,
             int16_t columns, const char* const* labels, uint16_t placement, uint16_t engraved,
             uint16_t selected_color, uint16_t normal_color, uint16_t text_color);

  // Every button in its current colours; the group's own rectangle is not painted.
  void draw() override;

  // A dark grey frame with a black outline and the caption on its top edge.
  static void draw_caption(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                           const char* caption, uint16_t caption_color);
  // The 1-based index of the button a left click hit (flashed and shown selected), or 0.
  int16_t handle_click(Event event);

  std::array<std::unique_ptr<Button>, RADIO_MAX_BUTTONS> option_buttons;
  int16_t option_count;
  int16_t selected = 0;
  uint16_t selected_color;
  uint16_t normal_color;
};

}  // namespace lmd
