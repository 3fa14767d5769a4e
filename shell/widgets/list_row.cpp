/*
 * A text field drawn as a bare fill; show_text calls the virtual draw, so rows get no bevel.
 */
#include "shell/widgets/hidden_pointer.h"
#include "shell/widgets/text_field.h"

namespace lmd {

ListRow::ListRow(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                 uint16_t fill_color, uint16_t text_color)
    : TextField(parent, x1, y1, x2, y2, RAISED, fill_color, text_color) {}

void ListRow::draw() {
  HiddenPointer hidden;
  fill();
}

}  // namespace lmd
