/*
 * Makes samples from a 32-bit phase that wraps once per period.
 */
#include "pc/hardware/square_wave.h"

namespace pc {

void SquareWave::fill(int16_t* out, size_t count, unsigned hz) {
  if (hz == 0 || sample_rate_ <= 0 || hz >= static_cast<unsigned>(sample_rate_) / 2) {
    for (size_t i = 0; i < count; ++i) out[i] = 0;
    phase_ = 0;
    return;
  }
  // At 44100 samples a second, 441 Hz advances about 2^32 / 100, a period of 100 samples.
  uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(hz) << 32) / sample_rate_);
  for (size_t i = 0; i < count; ++i) {
    out[i] = (phase_ & 0x80000000u) ? -AMPLITUDE : AMPLITUDE;
    phase_ += step;
  }
}

}  // namespace pc
