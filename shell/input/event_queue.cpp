/*
 * Takes events from the two input rings in stamp order.
 */
#include "shell/input/event_queue.h"

#include "shell/platform/bios.h"

namespace lmd {

namespace {

constexpr uint16_t BIOS_DATA_SEGMENT = 0x40;
constexpr uint16_t TICK_COUNT_OFFSET = 0x6C;

}  // namespace

EventQueue* input_queue = nullptr;

Event EventQueue::get_event() {
  // An empty ring answers NO_STAMP, the largest value; with both empty the tie pops the mouse
  // ring, giving EVENT_NONE.
  uint32_t mouse_stamp = mouse_ring.front_stamp();
  uint32_t key_stamp = key_ring.front_stamp();
  return mouse_stamp <= key_stamp ? mouse_ring.pop() : key_ring.pop();
}

uint32_t read_ticks() { return peekl(BIOS_DATA_SEGMENT, TICK_COUNT_OFFSET); }

}  // namespace lmd
