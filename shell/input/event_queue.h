#pragma once
// The two rings the input handlers fill, merged by stamp for the application's polling
// loops, and the tick count both handlers stamp their events with.
#include <cstdint>

#include "shell/input/event_ring.h"

namespace lmd {

class EventQueue {
 public:
  EventQueue() = default;
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // The older of the two front events, the mouse one on equal stamps; kind EVENT_NONE
  // when both rings are empty. Never waits. Stamps compare as plain numbers, with no
  // allowance for the count starting again at midnight.
  Event get_event();

  uint32_t double_click_ticks = 4;  // about 220 ms; read by the mouse handler
  EventRing mouse_ring;             // filled by the mouse handler
  EventRing key_ring;               // filled by the keyboard handler
};

// The one queue, from install_input to remove_input.
extern EventQueue* input_queue;

// The BIOS timer tick count at 0040:006C, read in one access.
uint32_t read_ticks();

}  // namespace lmd
