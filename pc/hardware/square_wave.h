#pragma once
// The PC speaker's sound: a square wave, as the timer's channel 2 drives the cone.
#include <cstddef>
#include <cstdint>

namespace pc {

class SquareWave {
 public:
  static constexpr int16_t AMPLITUDE = 6000;  // a quarter of full scale: loud, not harsh

  explicit SquareWave(int sample_rate) : sample_rate_(sample_rate) {}

  // Writes `count` samples of a `hz` wave, continuing the phase of the last call so a
  // tone has no clicks between buffers. 0 Hz, and tones the rate cannot carry, are silence.
  void fill(int16_t* out, size_t count, unsigned hz);

 private:
  int sample_rate_;
  uint32_t phase_ = 0;  // a full period is 2^32
};

}  // namespace pc
