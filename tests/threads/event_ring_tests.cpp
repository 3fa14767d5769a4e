// The event ring on its own: order, the full ring, the wrap of head and tail, and one
// producer thread against one consumer, which ThreadSanitizer watches in the tsan build.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "shell/input/event_ring.h"
#include "shell/input/key_codes.h"

namespace {

using lmd::Event;
using lmd::EventRing;
using lmd::TimedEvent;

// A mouse event that carries its sequence number in x and y, and as its stamp.
TimedEvent numbered(uint32_t n) {
  TimedEvent record;
  record.stamp = n;
  record.event.kind = lmd::EVENT_MOUSE;
  record.event.mouse.x = static_cast<int16_t>(n & 0xFFFF);
  record.event.mouse.y = static_cast<int16_t>(n >> 16);
  return record;
}

uint32_t number_of(const Event& event) {
  return static_cast<uint16_t>(event.mouse.x) |
         static_cast<uint32_t>(static_cast<uint16_t>(event.mouse.y)) << 16;
}

TEST(EventRingTest, EmptyRingGivesKindNoneAndNoStamp) {
  EventRing ring;
  EXPECT_EQ(ring.front_stamp(), lmd::NO_STAMP);
  EXPECT_EQ(ring.pop().kind, lmd::EVENT_NONE);
}

TEST(EventRingTest, FullRingDropsThe51stAndKeepsTheFifty) {
  EventRing ring;
  for (uint32_t n = 1; n <= lmd::RING_SLOTS + 1; ++n) ring.push(numbered(n));
  for (uint32_t n = 1; n <= lmd::RING_SLOTS; ++n) {
    ASSERT_EQ(ring.front_stamp(), n);
    Event event = ring.pop();
    ASSERT_EQ(event.kind, lmd::EVENT_MOUSE) << "event " << n;
    ASSERT_EQ(number_of(event), n);
  }
  EXPECT_EQ(ring.pop().kind, lmd::EVENT_NONE) << "the 51st was kept";
  // Room again: the next push is taken.
  ring.push(numbered(99));
  EXPECT_EQ(number_of(ring.pop()), 99u);
}

// 120 events through a ring that holds `waiting` of them at a time, so head and tail both
// pass from 49 to 0 at least twice.
TEST(EventRingTest, EventsComeOutInOrderAcrossTheWrap) {
  for (uint32_t waiting : {1u, 7u, 49u, 50u}) {
    EventRing ring;
    uint32_t pushed = 0, popped = 0;
    while (popped < 120) {
      while (pushed < 120 && pushed - popped < waiting) ring.push(numbered(++pushed));
      uint32_t stamp = ring.front_stamp();
      Event event = ring.pop();
      ++popped;
      ASSERT_EQ(stamp, popped) << "waiting " << waiting;
      ASSERT_EQ(event.kind, lmd::EVENT_MOUSE) << "waiting " << waiting << ", event " << popped;
      ASSERT_EQ(number_of(event), popped) << "waiting " << waiting;
    }
    EXPECT_EQ(ring.pop().kind, lmd::EVENT_NONE) << "waiting " << waiting;
  }
}

TEST(EventRingTest, KeyEventsKeepTheirFieldsAndZeroTheRest) {
  EventRing ring;
  TimedEvent record;
  record.event.kind = lmd::EVENT_KEY;
  record.event.key.code = lmd::KEY_F10;
  record.event.key.shift = 0x20;
  ring.push(record);
  Event event = ring.pop();
  EXPECT_EQ(event.kind, lmd::EVENT_KEY);
  EXPECT_EQ(event.key.code, lmd::KEY_F10);
  EXPECT_EQ(event.key.shift, 0x20);
  // Where the mouse variant keeps x and y, a key event holds zeros.
  unsigned char bytes[sizeof(Event)];
  std::memcpy(bytes, &event, sizeof event);
  size_t rest = offsetof(Event, mouse) + offsetof(lmd::MouseFields, x);
  for (size_t i = rest; i < sizeof bytes; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

// One producer thread pushes while the consumer pops. The producer waits while the ring
// may be full, using a relaxed counter of its own, so only the ring's count orders the
// slots between the threads.
TEST(EventRingThreadTest, ProducerThreadLosesAndReordersNothing) {
  constexpr uint32_t EVENTS = 200000;
  EventRing ring;
  std::atomic<uint32_t> consumed{0};
  std::atomic<bool> producer_done{false};
  std::thread producer([&] {
    for (uint32_t n = 1; n <= EVENTS; ++n) {
      while (n - 1 - consumed.load(std::memory_order_relaxed) >= lmd::RING_SLOTS)
        std::this_thread::yield();
      ring.push(numbered(n));
    }
    producer_done.store(true, std::memory_order_release);
  });
  uint32_t expected = 1;
  uint32_t wrong = 0;
  while (expected <= EVENTS) {
    uint32_t stamp = ring.front_stamp();
    if (stamp == lmd::NO_STAMP) {
      // Read the flag first: an empty ring after the producer has finished means lost events.
      bool done = producer_done.load(std::memory_order_acquire);
      if (done && ring.front_stamp() == lmd::NO_STAMP) break;
      std::this_thread::yield();
      continue;
    }
    Event event = ring.pop();
    if (stamp != expected || event.kind != lmd::EVENT_MOUSE || number_of(event) != expected) {
      if (wrong++ == 0)
        ADD_FAILURE() << "expected event " << expected << ", got stamp " << stamp << ", number "
                      << number_of(event);
    }
    ++expected;
    consumed.fetch_add(1, std::memory_order_relaxed);
  }
  producer.join();
  EXPECT_EQ(expected - 1, EVENTS) << "events lost";
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(ring.pop().kind, lmd::EVENT_NONE);
}

}  // namespace
