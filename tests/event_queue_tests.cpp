// get_event merging the mouse and the keyboard ring by stamp, and read_ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "shell/input/event_queue.h"

namespace {

using lmd::Event;
using lmd::EventQueue;
using lmd::TimedEvent;

TimedEvent mouse_at(uint32_t stamp, int16_t x) {
  TimedEvent record;
  record.stamp = stamp;
  record.event.kind = lmd::EVENT_MOUSE;
  record.event.mouse.x = x;
  return record;
}

TimedEvent key_at(uint32_t stamp, uint16_t code) {
  TimedEvent record;
  record.stamp = stamp;
  record.event.kind = lmd::EVENT_KEY;
  record.event.key.code = code;
  return record;
}

// "m<x>" for a mouse event, "k<code>" for a key, "-" for nothing. A char, not "m", before
// the number: GCC 12 misreads "m" + std::string as an overlapping copy (-Wrestrict).
std::string describe(const Event& event) {
  switch (event.kind) {
    case lmd::EVENT_MOUSE:
      return 'm' + std::to_string(event.mouse.x);
    case lmd::EVENT_KEY:
      return 'k' + std::to_string(event.key.code);
    default:
      return "-";
  }
}

// An empty queue returns at once with kind none, so a caller can poll it. The second check pins
// the default of double_click_ticks on a fresh queue.
TEST(EventQueueTest, EmptyQueueGivesKindNone) {
  EventQueue queue;
  EXPECT_EQ(queue.get_event().kind, lmd::EVENT_NONE);
  EXPECT_EQ(queue.double_click_ticks, 4u);
}

struct MergeCase {
  const char* name;
  std::vector<TimedEvent> pushes;  // into the ring of each event's kind, in this order
  std::vector<std::string> out;
};

// Only the fronts of the two rings compete; inside a ring the push order stands, so keys stamped
// 5, 3, 9 come out in that order. In "interleaved" the key at 1 leads, then the mouse at 2, then
// both fronts hold 4 and the mouse goes first. Stamps compare as plain numbers, so 0 precedes
// 0x1800AF.
TEST(EventQueueTest, EventsComeOutByStampMouseFirstOnEqualStamps) {
  const std::vector<MergeCase> cases = {
      {"equal stamps", {key_at(10, 1), mouse_at(10, 2)}, {"m2", "k1", "-"}},
      {"older key pushed last", {mouse_at(11, 2), key_at(10, 1)}, {"k1", "m2", "-"}},
      {"older key pushed first", {key_at(10, 1), mouse_at(11, 2)}, {"k1", "m2", "-"}},
      {"older mouse", {key_at(12, 1), mouse_at(11, 2)}, {"m2", "k1", "-"}},
      {"only keys", {key_at(5, 1), key_at(3, 2), key_at(9, 3)}, {"k1", "k2", "k3", "-"}},
      {"only mouse", {mouse_at(5, 1), mouse_at(6, 2)}, {"m1", "m2", "-"}},
      {"interleaved",
       {key_at(1, 1), key_at(4, 2), mouse_at(2, 3), mouse_at(4, 4), key_at(6, 5)},
       {"k1", "m3", "m4", "k2", "k5", "-"}},
      {"stamp 0 before a late day", {key_at(0x1800AF, 1), mouse_at(0, 2)}, {"m2", "k1", "-"}},
  };
  for (const MergeCase& c : cases) {
    EventQueue queue;
    for (const TimedEvent& record : c.pushes)
      (record.event.kind == lmd::EVENT_MOUSE ? queue.mouse_ring : queue.key_ring).push(record);
    std::vector<std::string> out;
    // Pops once per expected entry. Each list ends in "-", so the last pop also proves that
    // nothing is left over or duplicated.
    for (size_t i = 0; i < c.out.size(); ++i) out.push_back(describe(queue.get_event()));
    EXPECT_EQ(out, c.out) << c.name;
  }
}

// The scope must exist before read_ticks is called, because the count lives in that machine's BIOS
// data area, at offset 0x6C. The exact start + 3 holds only while nothing but advance_ticks moves
// the timer.
TEST(EventQueueTest, ReadTicksIsTheBiosTickCount) {
  pc::MachineScope scope(pc::headless_test_config());
  uint32_t start = lmd::read_ticks();
  EXPECT_EQ(start, scope->bda().dword(0x6C));
  scope->timer().advance_ticks(3);
  EXPECT_EQ(lmd::read_ticks(), start + 3);
}

}  // namespace
