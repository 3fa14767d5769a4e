/*
 * Keeps a scrolling window over a list of texts: top is the first item shown, cursor the row
 * inside the window, and their sum the index of the selected item. Keys and clicks move these two;
 * handle_event then compares them with their old values and repaints the whole page after a
 * scroll, or the old and new cursor rows after a cursor move. Texts are shortened once per list,
 * not per drawing, so items and shown_items must keep the same indices.
 */
#include "shell/widgets/list_box.h"

#include <algorithm>

#include "shell/input/key_codes.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/name_shortening.h"

namespace lmd {

namespace {

// Every row keeps these colours between drawings; the highlight exists only on screen.
constexpr uint16_t ROW_FILL = CYAN;
constexpr uint16_t ROW_TEXT = BLACK;
constexpr uint16_t HIGHLIGHT_FILL = WHITE;

// The up and down triangles of the 8x8 font.
constexpr char UP_LABEL[] = "\x1E";
constexpr char DOWN_LABEL[] = "\x1F";

int16_t s16(int value) { return static_cast<int16_t>(value); }

}  // namespace

ListBox::ListBox(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                 const char* const* items, int16_t item_count, int16_t visible_rows,
                 uint16_t fill_color, uint16_t text_color)
    : Panel(parent, x1, y1, x2, y2, RAISED, fill_color, text_color),
      visible_rows(std::clamp<int16_t>(visible_rows, 1, LIST_MAX_ROWS)) {
  // The children are the list box's siblings: built with its parent, placed from the
  // rectangle as it was passed.
  const int v = this->visible_rows;
  // Row 0 spans y1 + 10 to y1 + 25 and row 1 starts on y1 + 25, so neighbours overlap by one line.
  for (int i = 0; i < v; ++i)
    rows[i] = std::make_unique<ListRow>(parent, s16(x1 + 40), s16(y1 + 10 + 15 * i), s16(x2 - 10),
                                        s16(y1 + 25 + 15 * i), ROW_FILL, ROW_TEXT);
  row_area = std::make_unique<TextField>(parent, s16(x1 + 38), s16(y1 + 8), s16(x2 - 8),
                                         s16(y1 + 15 * v + 12), 1, ROW_FILL, ROW_TEXT);
  trough = std::make_unique<TextField>(parent, s16(x1 + 10), s16(y1 + 10), s16(x1 + 30),
                                       s16(y1 + 15 * v + 12), 1, DARKGRAY, BLACK);
  up_button =
      std::make_unique<Button>(parent, s16(x1 + 10), s16(y1 + 10), s16(x1 + 30), s16(y1 + 25),
                               UP_LABEL, LABEL_ENGRAVED, PLACE_CENTER, RAISED, LIGHTGRAY, BLACK);
  down_button = std::make_unique<Button>(parent, s16(x1 + 10), s16(y1 + 15 * v - 3), s16(x1 + 30),
                                         s16(y1 + 15 * v + 12), DOWN_LABEL, LABEL_ENGRAVED,
                                         PLACE_CENTER, RAISED, LIGHTGRAY, BLACK);
  // Must come after the rows are built, because the shortening measures rows[0]; visible_rows is
  // at least 1, so that row exists.
  set_items(items, item_count, 0);
}

// The row area and the trough go first, since the rows and buttons lie on top of them.
void ListBox::draw() {
  Panel::draw();
  row_area->draw();
  trough->draw();
  up_button->draw();
  down_button->draw();
  draw_rows();
}

void ListBox::set_items(const char* const* new_items, int16_t count, int16_t new_top) {
  if (!new_items) count = 0;
  item_count = std::clamp<int16_t>(count, 0, LIST_MAX_ITEMS);
  // The first row must show an item, or none when the list is empty.
  top = item_count > 0 ? std::clamp<int16_t>(new_top, 0, s16(item_count - 1)) : 0;
  cursor = 0;
  items.clear();
  items.reserve(static_cast<size_t>(item_count));
  for (int16_t i = 0; i < item_count; ++i) items.emplace_back(new_items[i] ? new_items[i] : "");
  shown_items = shorten_names(items, rows[0]->text_room());
}

void ListBox::refresh() {
  row_area->draw();
  draw_rows();
}

// With 12 items, 5 visible rows and top 10, only 2 rows are in use.
int16_t ListBox::rows_in_use() const {
  if (top + visible_rows <= item_count) return visible_rows;
  return s16(std::max(item_count - top, 0));
}

void ListBox::draw_rows() {
  // A short page: the row area clears the rows that get no item.
  if (top + visible_rows > item_count) row_area->draw();
  if (item_count == 0) return;
  const int16_t n = rows_in_use();
  for (int16_t i = 0; i < n; ++i) show_row(i);
  highlight_cursor();
}

void ListBox::show_row(int16_t row) {
  const int index = top + row;
  if (row < 0 || row >= visible_rows || index >= item_count) return;
  rows[row]->show_text(shown_items[index].c_str());
}

void ListBox::highlight_cursor() {
  if (cursor < 0 || cursor >= visible_rows) return;
  rows[cursor]->set_colors(HIGHLIGHT_FILL, ROW_TEXT);
  show_row(cursor);
  rows[cursor]->set_colors(ROW_FILL, ROW_TEXT);
}

// The result counts from 1, which leaves 0 free for an event that is not taken. An empty list
// takes none and leaves chosen as it was.
int16_t ListBox::handle_event(Event event) {
  if (item_count == 0) return 0;
  chosen = 0;
  const int16_t old_top = top;
  const int16_t old_cursor = cursor;
  if (event.kind == EVENT_MOUSE) {
    if (!handle_click(event)) return 0;
  } else if (event.kind == EVENT_KEY) {
    if (!handle_key(event.key.code)) return 0;
  }
  if (top != old_top) draw_rows();
  if (cursor != old_cursor) {
    // The row still has its normal colours, so showing it again is what removes the old highlight.
    show_row(old_cursor);
    highlight_cursor();
  }
  return s16(top + cursor + 1);
}

bool ListBox::handle_click(Event event) {
  // A click on the panel outside the buttons and rows is still claimed, but moves nothing.
  if (hit_test(event) == 0) return false;
  if (up_button->hit_test(event) == 1) {
    up_button->flash();
    move_up();
  } else if (down_button->hit_test(event) == 1) {
    down_button->flash();
    move_down();
  } else if (row_area->hit_test(event) == 1) {
    // Neighbouring rows share a line; the upper one takes a click on it.
    const int16_t n = rows_in_use();
    for (int16_t i = 0; i < n; ++i) {
      if (rows[i]->hit_test(event) != 1) continue;
      cursor = i;
      if (event.mouse.double_click) chosen = 1;
      break;
    }
  }
  return true;
}

bool ListBox::handle_key(uint16_t code) {
  switch (code) {
    case KEY_ENTER:
      chosen = 1;
      break;
    case KEY_UP:
      move_up();
      break;
    case KEY_DOWN:
      move_down();
      break;
    case KEY_PGUP:
      page_up();
      break;
    case KEY_PGDN:
      page_down();
      break;
    default:
      return false;
  }
  return true;
}

// The cursor moves inside the window first; the list scrolls only once the cursor is at the
// window's edge.
void ListBox::move_up() {
  if (top + cursor == 0) return;
  if (cursor > 0)
    --cursor;
  else
    --top;
}

void ListBox::move_down() {
  if (top + cursor >= item_count - 1) return;
  if (cursor == visible_rows - 1)
    ++top;
  else
    ++cursor;
}

void ListBox::page_up() {
  // A full page up keeps the cursor's row; near the start it jumps to the first item instead.
  if (top >= visible_rows) {
    top = s16(top - visible_rows);
  } else {
    top = 0;
    cursor = 0;
  }
}

void ListBox::page_down() {
  // With 12 items and 5 rows, top goes from 0 to 5 and the cursor keeps its row, which is sure to
  // hold an item because the new page is full. The next call finds no full page beyond, so top
  // becomes 7 and cursor 4, the last item.
  if (top + 2 * visible_rows < item_count) {
    top = s16(top + visible_rows);
  } else if (top + visible_rows <= item_count) {
    top = s16(item_count - visible_rows);
    cursor = s16(visible_rows - 1);
  } else {
    // The page is already short, for example 3 items in 5 rows: only the cursor moves, here to row
    // 2.
    cursor = s16(item_count - top - 1);
  }
}

}  // namespace lmd
