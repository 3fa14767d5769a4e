#pragma once
// One input event as the application receives it, and the time-stamped slot a ring
// keeps it in. Events are always passed by value.
#include <cstdint>

namespace lmd {

inline constexpr uint16_t EVENT_NONE = 0;  // nothing waiting
inline constexpr uint16_t EVENT_MOUSE = 1;
inline constexpr uint16_t EVENT_KEY = 2;

// Key codes beyond the character range: 0x100 plus the scan code.
inline constexpr uint16_t EXTENDED_KEY = 0x100;

struct KeyFields {
  // The character code; 0x100 + scan code when the key has none; 0 for a shift change.
  uint16_t code;
  // The BIOS shift-state byte at the time of the event.
  uint8_t shift;
};

struct MouseFields {
  uint8_t buttons;        // bit 0 left, 1 right, 2 middle held down
  uint16_t double_click;  // 1: a left press that completes a double click
  int16_t x;              // pixels, or 8-pixel cells while the Mouse counts in cells
  int16_t y;
};

struct Event {
  uint16_t kind = EVENT_NONE;
  // Chosen by kind; nothing reads the variant that kind does not name. A key event's
  // bytes beyond its own fields stay zero.
  union {
    KeyFields key;
    MouseFields mouse = {};
  };
};

struct TimedEvent {
  uint32_t stamp = 0;  // BIOS tick count when the event was made
  Event event;
};

}  // namespace lmd
