// The BIOS tick count: its rate, its wrap at midnight, and virtual time.
#include <gtest/gtest.h>

#include "pc/bios/timer.h"

namespace {

TEST(TimerTest, TickCountFollowsTheTimeOfDay) {
  struct Case {
    uint64_t us;
    uint32_t ticks;
  };
  // A day holds 0x1800AF + 1 = 1,573,040 ticks of about 54,925.49 us. Counts round down: an hour
  // is 65,543.3 ticks and gives 65543.
  const Case cases[] = {
      {0, 0},
      {54925, 0},  // just under one tick (54.925 ms)
      {54926, 1},
      {1000000, 18},               // 18.2 a second
      {3600ull * 1000000, 65543},  // one hour
      {86399999999ull, 0x1800AF},  // the last tick of the day
      {86400ull * 1000000, 0},     // midnight starts again from 0
  };
  for (const Case& c : cases) EXPECT_EQ(pc::ticks_at_us(c.us), c.ticks) << c.us;
}

TEST(TimerTest, VirtualTimeMovesOnlyWhenAdvanced) {
  pc::BiosDataArea bda;
  pc::Timer timer(pc::TimeMode::Virtual, bda);
  uint32_t start = timer.update();
  EXPECT_EQ(start, pc::ticks_at_us(pc::Timer::VIRTUAL_START_US));
  // A second update with no advance between must agree, so the host's clock plays no part.
  EXPECT_EQ(timer.update(), start);
  timer.advance_ticks(4);
  EXPECT_EQ(timer.ticks(), start + 4);
  EXPECT_EQ(bda.dword(pc::bda::TICK_COUNT), start + 4) << "the count lives at 0040:006C";
  timer.advance_us(timer.us_to_next_tick() - 1);
  EXPECT_EQ(timer.ticks(), start + 4) << "one microsecond short of the next tick";
  timer.advance_us(1);
  EXPECT_EQ(timer.ticks(), start + 5);
}

TEST(TimerTest, VirtualTimeWrapsAtMidnightAndSetsTheFlag) {
  pc::BiosDataArea bda;
  pc::Timer timer(pc::TimeMode::Virtual, bda);
  // Taking off the starting time leaves the clock at 86,399,999,999 us, one microsecond before
  // midnight, with the flag still clear.
  timer.advance_us(86400ull * 1000000 - pc::Timer::VIRTUAL_START_US - 1);
  EXPECT_EQ(timer.ticks(), 0x1800AFu);
  EXPECT_EQ(bda.byte(pc::bda::MIDNIGHT_FLAG), 0);
  timer.advance_us(1);
  EXPECT_EQ(timer.ticks(), 0u);
  EXPECT_EQ(bda.byte(pc::bda::MIDNIGHT_FLAG), 1);
}

TEST(TimerTest, AdvancingTickByTickCrossesMidnight) {
  pc::BiosDataArea bda;
  pc::Timer timer(pc::TimeMode::Virtual, bda);
  timer.advance_us(86400ull * 1000000 - pc::Timer::VIRTUAL_START_US - 200000);
  uint32_t before = timer.ticks();
  // 200,000 us is about 3.64 ticks, so the count stands at 1,573,036; six more pass 1,573,039 and
  // end at 2.
  timer.advance_ticks(6);
  EXPECT_LT(timer.ticks(), before) << "the count started again from 0";
  EXPECT_LE(timer.ticks(), 3u);
}

TEST(TimerTest, RealTimeCountsFromTheLocalClock) {
  pc::BiosDataArea bda;
  pc::Timer timer(pc::TimeMode::Real, bda);
  uint32_t ticks = timer.update();
  // The hour of the run is unknown, so only ranges can be checked; a wait for the next tick is at
  // most one tick, rounded up to 54,926 us.
  EXPECT_LT(ticks, pc::TICKS_PER_DAY);
  EXPECT_GT(timer.us_to_next_tick(), 0u);
  EXPECT_LE(timer.us_to_next_tick(), 54926u);
}

}  // namespace
