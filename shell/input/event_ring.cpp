#include "shell/input/event_ring.h"

namespace lmd {

// Acquire on reading count and release on changing it: a slot is complete before count
// shows it to the consumer, and copied out before count gives it back to the producer.

EventRing::EventRing() : slots{}, head(0), tail(0), count(0) {}

void EventRing::push(const TimedEvent& record) {
  if (count.load(std::memory_order_acquire) >= RING_SLOTS) return;
  slots[tail] = record;
  tail = static_cast<uint16_t>((tail + 1) % RING_SLOTS);
  count.fetch_add(1, std::memory_order_release);
}

Event EventRing::pop() {
  if (count.load(std::memory_order_acquire) == 0) return Event{};
  Event copy = slots[head].event;
  head = static_cast<uint16_t>((head + 1) % RING_SLOTS);
  count.fetch_sub(1, std::memory_order_release);
  return copy;
}

uint32_t EventRing::front_stamp() const {
  if (count.load(std::memory_order_acquire) == 0) return NO_STAMP;
  return slots[head].stamp;
}

}  // namespace lmd
