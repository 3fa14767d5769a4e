#include "shell/widgets/radio_group.h"

#include <algorithm>
#include <cstring>

#include "shell/platform/graphics.h"
#include "shell/widgets/frame.h"

namespace lmd {

namespace {

// The layout is 16-bit arithmetic as the screen's coordinates are; every step wraps to
// 16 bits like the PC's registers and truncates toward zero.
int16_t wrap16(int value) { return static_cast<int16_t>(value); }

}  // namespace

RadioGroup::RadioGroup(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                       int16_t option_count, int16_t columns, const char* const* labels,
                       uint16_t placement, uint16_t engraved, uint16_t selected_color,
                       uint16_t normal_color, uint16_t text_color)
    : Widget(parent, x1, y1, x2, y2, normal_color, text_color),
      option_count(std::clamp<int16_t>(option_count, 1, RADIO_MAX_BUTTONS)),
      selected_color(selected_color),
      normal_color(normal_color) {
  // Only as many labels as the caller gave are read; a button added to reach one has none.
  const int16_t labelled = labels ? std::max<int16_t>(option_count, 0) : 0;
  columns = std::max<int16_t>(columns, 1);
  // Summed in int: with at most 50 buttons rows is 1..50, whatever the column count.
  const int16_t rows = wrap16((this->option_count + columns - 1) / columns);
  const int16_t width = wrap16(x2 - x1), height = wrap16(y2 - y1);
  const int16_t gap_x = wrap16(columns - width % columns);
  const int16_t gap_y = wrap16(rows - height % rows);
  const int16_t cell_w = wrap16(wrap16(width + gap_x) / columns - gap_x);
  const int16_t cell_h = wrap16(wrap16(height + gap_y) / rows - gap_y);
  for (int16_t i = 0; i < this->option_count; ++i) {
    const int16_t left = wrap16((i % columns) * wrap16(cell_w + gap_x));
    const int16_t top = wrap16((i / columns) * wrap16(cell_h + gap_y));
    option_buttons[i] = std::make_unique<Button>(
        this, left, top, wrap16(left + cell_w), wrap16(top + cell_h), i < labelled ? labels[i] : "",
        engraved, placement, 0, LIGHTGRAY, BLACK);
  }
}

void RadioGroup::draw() {
  for (int16_t i = 0; i < option_count; ++i) option_buttons[i]->draw();
}

void RadioGroup::draw_caption(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                              const char* caption, uint16_t caption_color) {
  if (!caption) caption = "";
  Frame frame(parent, x1, y1, x2, y2, DARKGRAY, caption_color, BLACK);
  frame.draw();
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
  settextjustify(LEFT_TEXT, CENTER_TEXT);
  // The title box breaks the outline where the caption sits on the frame's top edge.
  const int length = static_cast<int>(std::strlen(caption));
  setfillstyle(SOLID_FILL, DARKGRAY);
  bar(frame.x1 + 4, frame.y1 - 5, frame.x1 + 8 + 8 * length, frame.y1 + 5);
  setcolor(caption_color);
  outtextxy(frame.x1 + 7, frame.y1, caption);
}

int16_t RadioGroup::handle_click(Event event) {
  if (!hit_test(event)) return 0;
  // A key event would pass the test above with the answer of the last click.
  if (event.kind != EVENT_MOUSE) return 0;
  const int16_t old = selected;
  for (int16_t i = 0; i < option_count; ++i) {
    Button& button = *option_buttons[i];
    if (!button.hit_test(event)) continue;
    selected = i;
    button.flash();
    // selected is a plain field; a value from outside the group names no button to repaint.
    if (old >= 0 && old < option_count) option_buttons[old]->draw();
    // The selection colour lasts for this one drawing; the next draw shows it normal.
    button.set_colors(selected_color, BLACK);
    button.draw();
    button.set_colors(normal_color, BLACK);
    return static_cast<int16_t>(i + 1);
  }
  return 0;
}

}  // namespace lmd
