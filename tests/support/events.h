#pragma once
// Input events as the shell's loop and widgets get them, and events queued straight into
// input_queue, in order, for the modal dialogs and entries to take.
#include <cstdint>
#include <vector>

#include "shell/input/event.h"
#include "shell/input/event_queue.h"

namespace lmd_test {

// `buttons`: bit 0 left, 1 right, 2 middle held down.
inline lmd::Event mouse_event(uint8_t buttons, int16_t x, int16_t y, uint16_t double_click = 0) {
  lmd::Event event;
  event.kind = lmd::EVENT_MOUSE;
  event.mouse = lmd::MouseFields{buttons, double_click, x, y};
  return event;
}

inline lmd::Event key_event(uint16_t code) {
  lmd::Event event;
  event.kind = lmd::EVENT_KEY;
  event.key = lmd::KeyFields{code, 0};
  return event;
}

// Into the ring of its kind with `stamp`: the queue hands out the lowest stamp first.
inline void queue_event(const lmd::Event& event, uint32_t stamp) {
  lmd::TimedEvent record;
  record.stamp = stamp;
  record.event = event;
  if (event.kind == lmd::EVENT_KEY)
    lmd::input_queue->key_ring.push(record);
  else
    lmd::input_queue->mouse_ring.push(record);
}

// Stamps rise one by one, so the queue gives the events back in this order.
inline void queue_events(const std::vector<lmd::Event>& events) {
  uint32_t stamp = 1;
  for (const lmd::Event& event : events) queue_event(event, stamp++);
}

// How many events were still waiting; takes them out.
inline int waiting_events() {
  int n = 0;
  while (lmd::input_queue->get_event().kind != lmd::EVENT_NONE) ++n;
  return n;
}

}  // namespace lmd_test
