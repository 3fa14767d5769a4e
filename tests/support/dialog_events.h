#pragma once
// Events queued straight into input_queue, in order, for the modal dialogs to take.
#include <cstdint>
#include <vector>

#include "shell/input/event_queue.h"

namespace lmd_test {

struct Queued {
  enum Kind { Key, Mouse } kind;
  uint16_t code_or_buttons;
  int16_t x = 0, y = 0;
};

inline Queued key_event(uint16_t code) { return {Queued::Key, code}; }
inline Queued mouse_event(uint8_t buttons, int16_t x, int16_t y) {
  return {Queued::Mouse, buttons, x, y};
}

// Stamps rise one by one, so the queue gives the events back in this order.
inline void queue_events(const std::vector<Queued>& events) {
  uint32_t stamp = 1;
  for (const Queued& queued : events) {
    lmd::TimedEvent record;
    record.stamp = stamp++;
    if (queued.kind == Queued::Key) {
      record.event.kind = lmd::EVENT_KEY;
      record.event.key = {queued.code_or_buttons, 0};
      lmd::input_queue->key_ring.push(record);
    } else {
      record.event.kind = lmd::EVENT_MOUSE;
      record.event.mouse = {static_cast<uint8_t>(queued.code_or_buttons), 0, queued.x, queued.y};
      lmd::input_queue->mouse_ring.push(record);
    }
  }
}

inline int waiting_events() {
  int n = 0;
  while (lmd::input_queue->get_event().kind != lmd::EVENT_NONE) ++n;
  return n;
}

}  // namespace lmd_test
