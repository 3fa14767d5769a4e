#pragma once
// A fixed ring of time-stamped events with one producer (an interrupt handler) and one
// consumer (the application). Only `count` is written by both sides, and only with
// indivisible increments and decrements: no locks, no masked interrupts.
#include <atomic>
#include <cstdint>

#include "shell/input/event.h"

namespace lmd {

inline constexpr uint16_t RING_SLOTS = 50;
inline constexpr uint32_t NO_STAMP = 0xFFFFFFFF;  // an empty ring's front: after every tick

class EventRing {
 public:
  EventRing();
  EventRing(const EventRing&) = delete;
  EventRing& operator=(const EventRing&) = delete;

  // Producer only. A full ring drops the event silently.
  void push(const TimedEvent& record);
  // Consumer only. An event of kind EVENT_NONE when the ring is empty.
  Event pop();
  // Consumer only. NO_STAMP when the ring is empty.
  uint32_t front_stamp() const;

 private:
  TimedEvent slots[RING_SLOTS];
  uint16_t head;  // oldest waiting event; written by pop only
  uint16_t tail;  // where the next event goes; written by push only
  std::atomic<uint16_t> count;
};

}  // namespace lmd
