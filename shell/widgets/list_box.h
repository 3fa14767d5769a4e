#pragma once
// A scrolling list of up to 500 texts in up to 10 rows, with a highlighted cursor row, two
// scroll buttons and keyboard paging. A text longer than a row shows its head and tail.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/widgets/button.h"
#include "shell/widgets/text_field.h"

namespace lmd {

inline constexpr int16_t LIST_MAX_ITEMS = 500;
inline constexpr int16_t LIST_MAX_ROWS = 10;

class ListBox : public Panel {
 public:
  // items: item_count texts, copied. More than LIST_MAX_ITEMS are cut to that many;
  // visible_rows is held to 1..LIST_MAX_ROWS.
  ListBox(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* const* items,
          int16_t item_count, int16_t visible_rows, uint16_t fill_color, uint16_t text_color);

  void draw() override;

  // Replaces the list (cut to LIST_MAX_ITEMS); cursor 0; draws nothing.
  void set_items(const char* const* items, int16_t item_count, int16_t top);
  void refresh();
  void draw_rows();
  // top + cursor + 1 when the event belonged to the list box, else 0.
  int16_t handle_event(Event event);

  std::array<std::unique_ptr<ListRow>, LIST_MAX_ROWS> rows;
  std::unique_ptr<TextField> row_area;
  std::unique_ptr<TextField> trough;
  std::unique_ptr<Button> up_button;
  std::unique_ptr<Button> down_button;
  std::vector<std::string> items;
  // The items as the rows show them: a name longer than a row as its head, a mark and its
  // tail, chosen so that the names of the list look different (name_shortening.h).
  std::vector<std::string> shown_items;
  int16_t item_count = 0;
  int16_t visible_rows;
  int16_t top = 0;
  int16_t cursor = 0;
  uint16_t chosen = 0;

 private:
  // Rows that show an item: visible_rows, or fewer on the last, short page.
  int16_t rows_in_use() const;
  // Row `row` with its item in the row's own colours; nothing for a row without one.
  void show_row(int16_t row);
  // The cursor row white with black text; the row's colours are put back at once.
  void highlight_cursor();
  // False when the event is not the list box's.
  bool handle_click(Event event);
  bool handle_key(uint16_t code);
  void move_up();
  void move_down();
  void page_up();
  void page_down();
};

}  // namespace lmd
