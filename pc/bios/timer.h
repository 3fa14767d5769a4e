#pragma once
// The system timer: the BIOS tick count at 0040:006C, ticks since midnight at
// 1193180 / 65536 per second. Real time follows the host's local clock; virtual time
// (headless runs driven by a script) moves only when the program waits.
#include <cstdint>

#include "pc/bios/bios_data_area.h"

namespace pc {

inline constexpr uint32_t TICKS_PER_DAY = 0x1800B0;
inline constexpr uint64_t PIT_HZ = 1193180;

enum class TimeMode { Real, Virtual };

class Timer {
 public:
  Timer(TimeMode mode, BiosDataArea& bda);

  TimeMode mode() const { return mode_; }
  // Brings 0040:006C up to date (real time) and returns the tick count.
  uint32_t update();
  uint32_t ticks() const;

  // Microseconds on the machine's clock since local midnight of the day it started.
  uint64_t now_us() const;
  // Microseconds until the tick count next changes.
  uint64_t us_to_next_tick() const;

  // Virtual time only: let time pass.
  void advance_us(uint64_t us);
  void advance_ticks(uint32_t ticks);

  // Virtual time starts at this time of day.
  static constexpr uint64_t VIRTUAL_START_US = 9ull * 3600 * 1000000;

 private:
  void store(uint64_t us);

  TimeMode mode_;
  BiosDataArea& bda_;
  uint64_t virtual_us_ = VIRTUAL_START_US;
  uint64_t real_origin_us_ = 0;    // local time of day at start
  uint64_t steady_origin_us_ = 0;  // steady clock at start
  uint32_t last_day_ = 0;
};

uint32_t ticks_at_us(uint64_t us_since_midnight);

}  // namespace pc
