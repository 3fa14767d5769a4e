#pragma once
// The base of every screen object: an inclusive rectangle in absolute screen pixels, a
// text inset, two colours and the answer of the last hit test. `draw` is the one virtual
// operation; every other operation is plain.
#include <cstdint>

#include "shell/input/event.h"

namespace lmd {

class Widget {
 public:
  // Coordinates are relative to the parent's top-left corner (a null parent: the screen).
  // Draws nothing.
  Widget(Widget* parent, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t fill_color,
         uint16_t text_color);
  // Frees a saved screen area that was never restored.
  ~Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // A solid bar over the whole rectangle in fill_color.
  virtual void draw();

  void fill();
  void set_colors(uint16_t fill_color, uint16_t text_color);
  void get_rect(int16_t& left, int16_t& top, int16_t& right, int16_t& bottom) const;
  // Left-button mouse events only: 1 when the event lies inside the rectangle, edges
  // included. Any other event leaves the previous answer and returns it.
  uint16_t hit_test(Event event);
  // Saves the screen under the widget, then draws it (the virtual draw). Out of memory
  // ends the program (heap_failure.h). A block still held from an earlier save is freed.
  void save_screen();
  // Puts the saved area back and releases it; nothing without a saved area.
  void restore_screen();

  Widget* parent;
  int16_t x1;
  int16_t x2;
  int16_t y1;
  int16_t y2;
  int16_t margin;
  uint16_t fill_color;
  uint16_t text_color;
  void* saved_image = nullptr;
  uint16_t hit = 0;
};

}  // namespace lmd
