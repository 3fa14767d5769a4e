#include <algorithm>
#include <array>
#include <cstring>

#include "shell/platform/graphics.h"
#include "shell/widgets/hidden_pointer.h"
#include "shell/widgets/text_field.h"

namespace lmd {

namespace {

// More 8-pixel characters than fit across the screen are never drawn in a row.
constexpr int MAX_ROW_CHARACTERS = 640 / 8;

}  // namespace

ListRow::ListRow(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                 uint16_t fill_color, uint16_t text_color)
    : TextField(parent, x1, y1, x2, y2, RAISED, fill_color, text_color) {}

void ListRow::draw() {
  HiddenPointer hidden;
  fill();
}

// Host names and paths can be longer than a row: the text is cut to the whole
// characters that lie inside the rectangle, so nothing is left beside the row that no
// redraw of it would remove.
void ListRow::show_text(const char* text) {
  draw();
  HiddenPointer hidden;
  settextjustify(LEFT_TEXT, CENTER_TEXT);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
  const int fits = std::min<int>(text_room(), MAX_ROW_CHARACTERS);

  std::array<char, MAX_ROW_CHARACTERS + 1> shown{};
  if (text) std::memcpy(shown.data(), text, strnlen(text, static_cast<size_t>(fits)));

  moveto(x1 + margin, y1 + (y2 - y1) / 2);
  setcolor(text_color);
  outtext(shown.data());
}

}  // namespace lmd
