/*
 * Keeps the state of a mouse behind the INT 33h calls. The program reads and sets it through
 * int33, while the host feeds movement and buttons in through host_moved and host_button, which
 * report changes to the program's handler by way of notify. Both sides share position, ranges and
 * motion counters. Without an installed mouse the calls are counted but change nothing else.
 */
#include "pc/bios/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace pc {

MouseDriver::MouseDriver(bool installed) : installed_(installed) {}

// std::clamp needs min <= max; the range calls in int33 ensure it by sorting their two limits.
int MouseDriver::clamp_x(int x) const { return std::clamp(x, min_x_, max_x_); }
int MouseDriver::clamp_y(int y) const { return std::clamp(y, min_y_, max_y_); }

void MouseDriver::reset() {
  // The pointer is visible at level 0 and hidden below it, so it starts hidden. The buttons are
  // not reset, as they follow the host.
  cursor_level_ = -1;
  min_x_ = 0;
  max_x_ = SCREEN_RIGHT;
  min_y_ = 0;
  max_y_ = SCREEN_BOTTOM;
  x_ = SCREEN_WIDTH / 2;
  y_ = SCREEN_HEIGHT / 2;
  mickeys_x_ = mickeys_y_ = 0;
  mickey_ratio_x_ = 8;
  mickey_ratio_y_ = 16;
  handler_mask_ = 0;
  handler_ = nullptr;
  pointer_changed_ = true;
}

void MouseDriver::int33(MouseRegisters& regs, MouseUserHandler handler) {
  if (regs.ax < calls_.size()) ++calls_[regs.ax];
  if (!installed_) return;  // nothing answers: AX comes back as it went in
  // Registers are unsigned, but coordinates may be negative: FFFFh has to become -1.
  auto as_int = [](uint16_t v) { return static_cast<int>(static_cast<int16_t>(v)); };
  switch (regs.ax) {
    case 0x00:  // reset and status
      reset();
      regs.ax = 0xFFFF;
      regs.bx = 3;
      break;
    case 0x01:  // show pointer
      // The level never rises above 0. Two hides therefore need two shows, but extra shows do not
      // save up.
      if (cursor_level_ < 0) ++cursor_level_;
      pointer_changed_ = true;
      break;
    case 0x02:  // hide pointer
      --cursor_level_;
      pointer_changed_ = true;
      break;
    case 0x03:  // position and buttons
      regs.bx = buttons_;
      regs.cx = static_cast<uint16_t>(x_);
      regs.dx = static_cast<uint16_t>(y_);
      break;
    case 0x04:  // set position
      x_ = clamp_x(as_int(regs.cx));
      y_ = clamp_y(as_int(regs.dx));
      pointer_changed_ = true;
      break;
    case 0x07:  // horizontal range
      min_x_ = std::min(as_int(regs.cx), as_int(regs.dx));
      max_x_ = std::max(as_int(regs.cx), as_int(regs.dx));
      x_ = clamp_x(x_);
      break;
    case 0x08:  // vertical range
      min_y_ = std::min(as_int(regs.cx), as_int(regs.dx));
      max_y_ = std::max(as_int(regs.cx), as_int(regs.dx));
      y_ = clamp_y(y_);
      break;
    case 0x0A:  // text pointer: the graphics pointer is unaffected
      break;
    case 0x0B:  // motion counters since the last call
      // Negative motion goes out as two's complement, -3 as FFFDh. Reading empties the counters.
      regs.cx = static_cast<uint16_t>(mickeys_x_);
      regs.dx = static_cast<uint16_t>(mickeys_y_);
      mickeys_x_ = mickeys_y_ = 0;
      break;
    case 0x0C:  // user handler
      handler_mask_ = regs.cx;
      handler_ = handler;
      break;
    case 0x0F:  // mickeys per 8 pixels
      mickey_ratio_x_ = regs.cx;
      mickey_ratio_y_ = regs.dx;
      break;
    default:
      break;
  }
}

void MouseDriver::notify(uint16_t conditions) {
  // Events that arrive while the handler runs still change the state, but they are not reported to
  // it, then or later.
  if (!handler_ || in_handler_ || (conditions & handler_mask_) == 0) return;
  MouseRegisters regs;
  regs.ax = conditions & handler_mask_;
  regs.bx = buttons_;
  regs.cx = static_cast<uint16_t>(x_);
  regs.dx = static_cast<uint16_t>(y_);
  regs.si = static_cast<uint16_t>(mickeys_x_);
  regs.di = static_cast<uint16_t>(mickeys_y_);
  in_handler_ = true;
  handler_(regs);
  in_handler_ = false;
}

void MouseDriver::host_moved(int x, int y, int mickeys_x, int mickeys_y) {
  if (!installed_) return;
  int new_x = clamp_x(x), new_y = clamp_y(y);
  // Without motion counts from the host they are worked out from the pixels, before x_ and y_
  // change: at the reset ratios 10 pixels right give 10 mickeys and 10 pixels down give 20.
  if (mickeys_x == 0 && mickeys_y == 0) {
    mickeys_x = (new_x - x_) * mickey_ratio_x_ / 8;
    mickeys_y = (new_y - y_) * mickey_ratio_y_ / 8;
  }
  mickeys_x_ += mickeys_x;
  mickeys_y_ += mickeys_y;
  // At the edge of the range the counters above still grow, though the pointer stays and no
  // handler is called.
  if (new_x == x_ && new_y == y_) return;
  x_ = new_x;
  y_ = new_y;
  pointer_changed_ = true;
  notify(mouse_condition::MOVED);
}

void MouseDriver::host_button(MouseButton button, bool down) {
  if (!installed_) return;
  auto bit = static_cast<uint16_t>(1u << static_cast<int>(button));
  // A repeated report of the same state is dropped, so the handler sees each press and release
  // once.
  if (((buttons_ & bit) != 0) == down) return;
  buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
  // Indexed by the button's number, which also picks its bit in buttons_, so the order must match
  // MouseButton.
  static constexpr uint16_t PRESSED[] = {mouse_condition::LEFT_PRESSED,
                                         mouse_condition::RIGHT_PRESSED,
                                         mouse_condition::MIDDLE_PRESSED};
  uint16_t condition = PRESSED[static_cast<int>(button)];
  // Each release condition is the bit just above its press: 2 for left pressed, 4 for left
  // released.
  notify(down ? condition : static_cast<uint16_t>(condition << 1));
}

// Reading clears the flag, so only one caller learns of each change.
bool MouseDriver::take_pointer_changed() { return std::exchange(pointer_changed_, false); }

}  // namespace pc
