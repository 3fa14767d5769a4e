/*
 * Turns a microsecond clock into the BIOS tick count. The constructor, update and advance_us each
 * pass the clock through store, which writes the count and, on a new day, the midnight flag to the
 * BIOS data area. ticks only reads back what was last stored, so in real time update must come
 * first.
 */
#include "pc/bios/timer.h"

#include <chrono>
#include <ctime>

namespace pc {

namespace {

constexpr uint64_t US_PER_DAY = 86400ull * 1000000;

uint64_t steady_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

uint64_t local_time_of_day_us() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto fraction = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
  return (static_cast<uint64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) *
             1000000 +
         static_cast<uint64_t>(fraction);
}

}  // namespace

uint32_t ticks_at_us(uint64_t us_since_midnight) {
  uint64_t ticks = (us_since_midnight % US_PER_DAY) * PIT_HZ / (65536ull * 1000000);
  // A day holds about 1573040.04 ticks, so in its last 2 ms the quotient reaches 1573040; the cap
  // holds the count at 1573039 until midnight.
  return static_cast<uint32_t>(ticks < TICKS_PER_DAY ? ticks : TICKS_PER_DAY - 1);
}

Timer::Timer(TimeMode mode, BiosDataArea& bda) : mode_(mode), bda_(bda) {
  if (mode_ == TimeMode::Real) {
    real_origin_us_ = local_time_of_day_us();
    steady_origin_us_ = steady_us();
  }
  store(now_us());
}

uint64_t Timer::now_us() const {
  if (mode_ == TimeMode::Virtual) return virtual_us_;
  // Elapsed time comes from the steady clock, so setting the host's clock during a run cannot move
  // the count backwards.
  return real_origin_us_ + (steady_us() - steady_origin_us_);
}

void Timer::store(uint64_t us) {
  auto day = static_cast<uint32_t>(us / US_PER_DAY);
  if (day != last_day_) {
    bda_.set_byte(bda::MIDNIGHT_FLAG, 1);
    last_day_ = day;
  }
  bda_.set_dword(bda::TICK_COUNT, ticks_at_us(us));
}

uint32_t Timer::update() {
  store(now_us());
  return ticks();
}

uint32_t Timer::ticks() const { return bda_.dword(bda::TICK_COUNT); }

uint64_t Timer::us_to_next_tick() const {
  uint64_t us = now_us();
  // The start of the next tick is rounded up: tick 1 begins at 54925.49 us, and waiting only 54925
  // would leave the count at 0.
  uint64_t next_tick = static_cast<uint64_t>(ticks_at_us(us)) + 1;
  uint64_t day_start = us - us % US_PER_DAY;
  // The last tick of the day lasts until midnight, when the count restarts at 0.
  uint64_t next_us = next_tick >= TICKS_PER_DAY
                         ? day_start + US_PER_DAY
                         : day_start + (next_tick * 65536ull * 1000000 + PIT_HZ - 1) / PIT_HZ;
  return next_us > us ? next_us - us : 1;
}

void Timer::advance_us(uint64_t us) {
  if (mode_ != TimeMode::Virtual) return;
  virtual_us_ += us;
  store(virtual_us_);
}

void Timer::advance_ticks(uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) advance_us(us_to_next_tick());
}

}  // namespace pc
