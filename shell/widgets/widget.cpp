/*
 * Places a rectangle on the screen, paints it, answers clicks on it and keeps the pixels beneath
 * it while it is shown. The parent's offset is added once, in the constructor, so moving a parent
 * afterwards does not move its children. save_screen and restore_screen share one block through
 * saved_image, which is null while nothing is held.
 */
#include "shell/widgets/widget.h"

#include "shell/platform/graphics.h"
#include "shell/widgets/heap_failure.h"
#include "shell/widgets/hidden_pointer.h"
#include "shell/widgets/screen_block.h"

namespace lmd {

// The margin grows with the size: x2 - x1 = 200 and y2 - y1 = 100 give 300 / 150 + 3 = 5.
Widget::Widget(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t fill_color,
               uint16_t text_color)
    : parent(parent),
      x1(x1),
      x2(x2),
      y1(y1),
      y2(y2),
      // 16-bit arithmetic on the coordinates as passed, before the parent's offset.
      margin(static_cast<int16_t>(
          static_cast<int16_t>(static_cast<int16_t>(x2 - x1) + static_cast<int16_t>(y2 - y1)) /
              150 +
          3)),
      fill_color(fill_color),
      text_color(text_color) {
  if (parent) {
    // The parameters hide the fields of the same name, so `this` is needed to change the fields.
    this->x1 = static_cast<int16_t>(this->x1 + parent->x1);
    this->x2 = static_cast<int16_t>(this->x2 + parent->x1);
    this->y1 = static_cast<int16_t>(this->y1 + parent->y1);
    this->y2 = static_cast<int16_t>(this->y2 + parent->y1);
  }
}

Widget::~Widget() { free_screen_block(saved_image); }

void Widget::draw() { fill(); }

void Widget::fill() {
  setfillstyle(SOLID_FILL, fill_color);
  bar(x1, y1, x2, y2);
}

void Widget::set_colors(uint16_t fill, uint16_t text) {
  fill_color = fill;
  text_color = text;
}

void Widget::get_rect(int16_t& left, int16_t& top, int16_t& right, int16_t& bottom) const {
  left = x1;
  top = y1;
  right = x2;
  bottom = y2;
}

uint16_t Widget::hit_test(Event event) {
  if (event.kind != EVENT_MOUSE || !(event.mouse.buttons & 1)) return hit;
  const int16_t x = event.mouse.x, y = event.mouse.y;
  hit = (x1 <= x && x <= x2 && y1 <= y && y <= y2) ? 1 : 0;
  return hit;
}

void Widget::save_screen() {
  free_screen_block(saved_image);
  saved_image = nullptr;
  void* block = new_screen_block(x1, y1, x2, y2);
  if (!block) out_of_heap("Error: not enough heap space in save_screen().\n");
  // Lives to the end of the function, so it spans both the copy and the draw.
  HiddenPointer hidden;
  get_screen_block(block);
  saved_image = block;
  draw();
}

void Widget::restore_screen() {
  if (!saved_image) return;
  {
    HiddenPointer hidden;
    put_screen_block(saved_image);
  }
  free_screen_block(saved_image);
  // Cleared so that a second restore does nothing and the destructor does not free the block
  // again.
  saved_image = nullptr;
}

}  // namespace lmd
