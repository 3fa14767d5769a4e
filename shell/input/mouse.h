#pragma once
// The mouse driver behind INT 33h, and the user handler that turns its callbacks into
// mouse events. Without a driver every operation but reset does nothing, and the shell
// works from the keyboard alone.
#include <cstdint>

#include "shell/platform/bios.h"

namespace lmd {

class Mouse {
 public:
  // Finds out whether a driver answers; the pointer is hidden afterwards either way.
  void reset();
  // Not counted: a second show does nothing, one hide hides whatever came before.
  void show();
  void hide();
  void set_position(int16_t x, int16_t y);
  // (0, 0) without a driver.
  void get_position(int16_t& x, int16_t& y);
  // The buttons held now (bit 0 left, 1 right, 2 middle), from the same service as the
  // position; 0 without a driver.
  uint16_t get_buttons();
  void set_range(int16_t left, int16_t top, int16_t right, int16_t bottom);
  // flag 0: software pointer with screen and pointer masks; 1: hardware pointer with its
  // first and last scan line. Passed as given.
  void set_text_pointer(int16_t hardware, int16_t a, int16_t b);
  // Mickeys per 8 pixels, passed as given.
  void set_mickey_ratio(int16_t horizontal, int16_t vertical);
  // Motion counts since the last call, as given; (0, 0) without a driver.
  void get_motion(int16_t& horizontal, int16_t& vertical);
  void set_handler(uint16_t condition_mask, MouseUserHandler handler);

  uint16_t present = 0;       // 1: the last reset found a driver
  uint16_t visible = 0;       // 1: this object has the pointer shown
  uint16_t pixel_coords = 0;  // 1: positions in pixels; 0: in 8-pixel character cells

 private:
  int16_t from_driver(uint16_t position) const;
  uint16_t to_driver(int16_t position) const;
};

// The one Mouse, from install_input to remove_input.
extern Mouse* input_mouse;

// The condition mask that asks for all seven conditions.
inline constexpr uint16_t ALL_MOUSE_CONDITIONS = 127;

// The driver's user handler: every callback becomes one event in the mouse ring of
// input_queue; a left press 1 to double_click_ticks ticks after the previous one, with
// only left presses and releases reported since, is a double click.
void mouse_handler(const MouseRegs& regs);

// Forgets earlier presses, as at program start.
void reset_mouse_handler();

}  // namespace lmd
