#pragma once
// The INT 33h mouse driver. The host (window or script) tells it about pointer motion
// and buttons; every change becomes one call of the program's user handler with the
// condition bits in AX, the buttons in BX and the position in CX/DX.
#include <array>
#include <cstdint>

#include "pc/hardware/vga.h"

namespace pc {

struct MouseRegisters {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// The user handler is called with the registers the driver loads; it returns with a far
// return and leaves them as they came, so it gets them read-only.
using MouseUserHandler = void (*)(const MouseRegisters& regs);

namespace mouse_condition {
inline constexpr uint16_t MOVED = 0x01;
inline constexpr uint16_t LEFT_PRESSED = 0x02;
inline constexpr uint16_t LEFT_RELEASED = 0x04;
inline constexpr uint16_t RIGHT_PRESSED = 0x08;
inline constexpr uint16_t RIGHT_RELEASED = 0x10;
inline constexpr uint16_t MIDDLE_PRESSED = 0x20;
inline constexpr uint16_t MIDDLE_RELEASED = 0x40;
}  // namespace mouse_condition

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

class MouseDriver {
 public:
  explicit MouseDriver(bool installed);

  bool installed() const { return installed_; }

  // INT 33h. Service 0Ch takes the handler that ES:DX would point to on a PC.
  void int33(MouseRegisters& regs, MouseUserHandler handler = nullptr);

  // Notifications from the host. Positions are screen pixels, clamped to the range.
  void host_moved(int x, int y, int mickeys_x = 0, int mickeys_y = 0);
  void host_button(MouseButton button, bool down);

  bool pointer_shown() const { return installed_ && cursor_level_ >= 0; }
  int x() const { return x_; }
  int y() const { return y_; }
  uint16_t buttons() const { return buttons_; }
  // Pointer position or visibility changed since the display last asked.
  bool take_pointer_changed();
  // How often a program called INT 33h with AX = `service`, driver or not.
  uint32_t calls(uint16_t service) const { return service < calls_.size() ? calls_[service] : 0; }

 private:
  void reset();
  void notify(uint16_t conditions);
  int clamp_x(int x) const;
  int clamp_y(int y) const;

  bool installed_;
  int cursor_level_ = -1;  // shown while 0; show/hide move it as a real driver does
  int x_ = SCREEN_WIDTH / 2, y_ = SCREEN_HEIGHT / 2;
  int min_x_ = 0, max_x_ = SCREEN_RIGHT, min_y_ = 0, max_y_ = SCREEN_BOTTOM;
  uint16_t buttons_ = 0;
  int mickeys_x_ = 0, mickeys_y_ = 0;
  uint16_t mickey_ratio_x_ = 8, mickey_ratio_y_ = 16;
  uint16_t handler_mask_ = 0;
  MouseUserHandler handler_ = nullptr;
  bool in_handler_ = false;
  bool pointer_changed_ = true;
  std::array<uint32_t, 0x10> calls_{};
};

}  // namespace pc
