/*
 * Drives the pointer through INT 33h and turns the driver's callbacks into stamped mouse events. A
 * Mouse first needs reset, which decides whether the other operations reach the driver or return
 * early. Positions pass through one pair of conversions, so callers work in cells or pixels as
 * pixel_coords says. Callbacks take a separate path: mouse_handler fills one static record, judges
 * double clicks against the previous left press, and pushes a copy into the queue's mouse ring.
 */
#include "shell/input/mouse.h"

#include "shell/input/event_queue.h"

namespace lmd {

namespace {

// INT 33h services.
constexpr uint16_t MOUSE_RESET = 0x00;
constexpr uint16_t MOUSE_SHOW = 0x01;
constexpr uint16_t MOUSE_HIDE = 0x02;
constexpr uint16_t MOUSE_GET_POSITION = 0x03;
constexpr uint16_t MOUSE_SET_POSITION = 0x04;
constexpr uint16_t MOUSE_HORIZONTAL_RANGE = 0x07;
constexpr uint16_t MOUSE_VERTICAL_RANGE = 0x08;
constexpr uint16_t MOUSE_TEXT_POINTER = 0x0A;
constexpr uint16_t MOUSE_MOTION = 0x0B;
constexpr uint16_t MOUSE_USER_HANDLER = 0x0C;
constexpr uint16_t MOUSE_MICKEY_RATIO = 0x0F;

// Condition bits in AX of a callback.
constexpr uint16_t LEFT_PRESSED = 0x02;
constexpr uint16_t LEFT_RELEASED = 0x04;

constexpr int16_t CELL_PIXELS = 8;

TimedEvent mouse_record;
// The largest value means no press yet: no stamp exceeds it, so the first press cannot complete a
// double click.
uint32_t last_press_stamp = 0xFFFFFFFF;
uint16_t other_conditions = 0;

// Only AX comes back, so services that answer in BX, CX or DX call int33 themselves.
uint16_t call_driver(uint16_t service, uint16_t cx = 0, uint16_t dx = 0, uint16_t bx = 0) {
  MouseRegs regs;
  regs.ax = service;
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  int33(regs);
  return regs.ax;
}

}  // namespace

Mouse* input_mouse = nullptr;

// Division drops the place within a cell: pixel 13 becomes cell 1, which to_driver turns back into
// pixel 8.
int16_t Mouse::from_driver(uint16_t position) const {
  auto value = static_cast<int16_t>(position);
  return pixel_coords ? value : static_cast<int16_t>(value / CELL_PIXELS);
}

uint16_t Mouse::to_driver(int16_t position) const {
  return static_cast<uint16_t>(pixel_coords ? position : position * CELL_PIXELS);
}

void Mouse::reset() {
  // The driver answers a reset with a non-zero AX; zero means that none is there.
  present = call_driver(MOUSE_RESET) != 0 ? 1 : 0;
  visible = 0;
}

void Mouse::show() {
  if (!present || visible) return;
  call_driver(MOUSE_SHOW);
  visible = 1;
}

void Mouse::hide() {
  if (!present || !visible) return;
  call_driver(MOUSE_HIDE);
  visible = 0;
}

void Mouse::set_position(int16_t x, int16_t y) {
  if (!present) return;
  call_driver(MOUSE_SET_POSITION, to_driver(x), to_driver(y));
}

void Mouse::get_position(int16_t& x, int16_t& y) {
  x = y = 0;
  if (!present) return;
  MouseRegs regs;
  regs.ax = MOUSE_GET_POSITION;
  int33(regs);
  x = from_driver(regs.cx);
  y = from_driver(regs.dx);
}

uint16_t Mouse::get_buttons() {
  if (!present) return 0;
  MouseRegs regs;
  regs.ax = MOUSE_GET_POSITION;
  int33(regs);
  return regs.bx;
}

void Mouse::set_range(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  if (!present) return;
  call_driver(MOUSE_HORIZONTAL_RANGE, to_driver(left), to_driver(right));
  call_driver(MOUSE_VERTICAL_RANGE, to_driver(top), to_driver(bottom));
}

void Mouse::set_text_pointer(int16_t hardware, int16_t a, int16_t b) {
  if (!present) return;
  call_driver(MOUSE_TEXT_POINTER, static_cast<uint16_t>(a), static_cast<uint16_t>(b),
              static_cast<uint16_t>(hardware));
}

void Mouse::set_mickey_ratio(int16_t horizontal, int16_t vertical) {
  if (!present) return;
  call_driver(MOUSE_MICKEY_RATIO, static_cast<uint16_t>(horizontal),
              static_cast<uint16_t>(vertical));
}

void Mouse::get_motion(int16_t& horizontal, int16_t& vertical) {
  horizontal = vertical = 0;
  if (!present) return;
  MouseRegs regs;
  regs.ax = MOUSE_MOTION;
  int33(regs);
  horizontal = static_cast<int16_t>(regs.cx);
  vertical = static_cast<int16_t>(regs.dx);
}

void Mouse::set_handler(uint16_t condition_mask, MouseUserHandler handler) {
  if (!present) return;
  MouseRegs regs;
  regs.ax = MOUSE_USER_HANDLER;
  regs.cx = condition_mask;
  int33(regs, handler);
}

// Uses input_mouse and input_queue unchecked: install_input creates both before registering this
// handler, and remove_input resets the driver before freeing them.
void mouse_handler(const MouseRegs& regs) {
  MouseFields& fields = mouse_record.event.mouse;
  fields.buttons = static_cast<uint8_t>(regs.bx & 0xFF);
  fields.x = static_cast<int16_t>(regs.cx);
  fields.y = static_cast<int16_t>(regs.dx);
  if (!input_mouse->pixel_coords) {
    fields.x = static_cast<int16_t>(fields.x / CELL_PIXELS);
    fields.y = static_cast<int16_t>(fields.y / CELL_PIXELS);
  }
  mouse_record.event.kind = EVENT_MOUSE;
  mouse_record.stamp = read_ticks();
  if (regs.ax & LEFT_PRESSED) {
    uint32_t stamp = mouse_record.stamp;
    // The strict comparison rejects two presses in one tick, and a count that restarted at
    // midnight. With the default of 4 ticks, a press at 100 pairs with one at 104 but not at 105.
    bool quick =
        last_press_stamp < stamp && stamp - last_press_stamp <= input_queue->double_click_ticks;
    fields.double_click = quick && other_conditions == 0 ? 1 : 0;
    // Stored after a double click too, so a third quick press is measured from the second.
    last_press_stamp = stamp;
    other_conditions = 0;
  } else {
    fields.double_click = 0;
    other_conditions = regs.ax & ~(LEFT_PRESSED | LEFT_RELEASED);
  }
  input_queue->mouse_ring.push(mouse_record);
}

void reset_mouse_handler() {
  mouse_record = TimedEvent{};
  last_press_stamp = 0xFFFFFFFF;
  other_conditions = 0;
}

}  // namespace lmd
