#include "shell/input/keyboard_hooks.h"

#include <new>

#include "shell/input/event_queue.h"
#include "shell/input/key_codes.h"
#include "shell/input/mouse.h"
#include "shell/platform/bios.h"
#include "shell/platform/dos.h"

namespace lmd {

namespace {

constexpr int KEYBOARD_VECTOR = 0x09;
constexpr int CTRL_BREAK_VECTOR = 0x1B;
constexpr int CTRL_C_VECTOR = 0x23;

constexpr uint16_t BIOS_DATA_SEGMENT = 0x40;
constexpr uint16_t SHIFT_STATE_OFFSET = 0x17;

// bioskey commands: keyboard services 0 and 1.
constexpr int READ_KEY = 0;
constexpr int KEY_WAITING = 1;
// What service 1 answers for the null key that Ctrl-Break stores.
constexpr int NULL_KEY_WAITING = -1;

TimedEvent key_record;
InterruptHandler old_keyboard_vector = nullptr;
InterruptHandler old_ctrl_break_vector = nullptr;
InterruptHandler old_ctrl_c_vector = nullptr;
bool hooked = false;

}  // namespace

uint16_t break_pending = 0;
uint8_t last_shift = read_shift_state();

uint8_t read_shift_state() { return peekb(BIOS_DATA_SEGMENT, SHIFT_STATE_OFFSET); }

void keyboard_handler() {
  if (old_keyboard_vector) old_keyboard_vector();
  if (break_pending) {
    break_pending = 0;
    // Ctrl-Break leaves a null key behind: drop it. A Ctrl-C through DOS's 23h leaves
    // none, and the key waiting now is the user's next one, which goes on as usual.
    if (bioskey(KEY_WAITING) == NULL_KEY_WAITING) {
      bioskey(READ_KEY);
      return;
    }
  }
  uint16_t code = 0;
  uint8_t shift = read_shift_state();
  if (bioskey(KEY_WAITING) != 0) {
    code = key_code(static_cast<uint16_t>(bioskey(READ_KEY)));
  } else {
    if (shift == last_shift) return;
    last_shift = shift;
  }
  // Assigning through the member makes the key variant the active one.
  key_record.event.key.code = code;
  key_record.event.key.shift = shift;
  key_record.event.kind = EVENT_KEY;
  key_record.stamp = read_ticks();
  input_queue->key_ring.push(key_record);
}

void break_handler() { break_pending = 1; }

void install_input() {
  if (hooked) return;
  input_queue = new (std::nothrow) EventQueue;
  input_mouse = new (std::nothrow) Mouse;
  if (!input_queue || !input_mouse) {
    delete input_mouse;
    delete input_queue;
    input_mouse = nullptr;
    input_queue = nullptr;
    return;
  }
  // A new run of the hooks: no break pending, no press seen yet.
  key_record = TimedEvent{};
  break_pending = 0;
  reset_mouse_handler();

  old_keyboard_vector = getvect(KEYBOARD_VECTOR);
  old_ctrl_break_vector = getvect(CTRL_BREAK_VECTOR);
  old_ctrl_c_vector = getvect(CTRL_C_VECTOR);
  setvect(KEYBOARD_VECTOR, keyboard_handler);
  setvect(CTRL_BREAK_VECTOR, break_handler);
  setvect(CTRL_C_VECTOR, break_handler);
  hooked = true;

  input_mouse->reset();
  input_mouse->set_handler(ALL_MOUSE_CONDITIONS, mouse_handler);
  input_mouse->set_position(0, 0);
  input_mouse->show();
}

void remove_input() {
  if (!hooked) return;
  input_mouse->reset();
  setvect(KEYBOARD_VECTOR, old_keyboard_vector);
  setvect(CTRL_BREAK_VECTOR, old_ctrl_break_vector);
  setvect(CTRL_C_VECTOR, old_ctrl_c_vector);
  hooked = false;
  delete input_mouse;
  delete input_queue;
  input_mouse = nullptr;
  input_queue = nullptr;
}

}  // namespace lmd
