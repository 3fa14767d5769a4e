// The speaker's square wave: its frequency, its duty, silence, and phase kept across
// the audio buffers.
#include <gtest/gtest.h>

#include <vector>

#include "pc/hardware/square_wave.h"

namespace {

// Checks the wave by counting over one second of samples, so the number of rising edges is
// directly the frequency in hertz.
constexpr int RATE = 44100;
constexpr int16_t A = pc::SquareWave::AMPLITUDE;

std::vector<int16_t> one_second(unsigned hz) {
  pc::SquareWave wave(RATE);
  std::vector<int16_t> samples(RATE);
  wave.fill(samples.data(), samples.size(), hz);
  return samples;
}

TEST(SquareWave, ToneHasItsFrequencyAndHalfItsTimeHigh) {
  for (unsigned hz : {37u, 440u, 1000u, 4186u, 15000u}) {
    std::vector<int16_t> samples = one_second(hz);
    int rises = 0, high = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      ASSERT_TRUE(samples[i] == A || samples[i] == -A) << hz << " Hz sample " << i;
      if (samples[i] == A) ++high;
      if (i > 0 && samples[i - 1] == -A && samples[i] == A) ++rises;
    }
    // The first sample has no predecessor, so a wave that starts high loses one rise; hence the
    // tolerance of 1.
    EXPECT_NEAR(rises, static_cast<int>(hz), 1) << hz << " Hz";
    // 22050 high samples, give or take 221, about one percent.
    EXPECT_NEAR(high, RATE / 2, RATE / 200 + 1) << hz << " Hz";
  }
}

TEST(SquareWave, SilenceForZeroAndForTonesTheRateCannotCarry) {
  // RATE / 2u is 22050, so the limit itself must already be silent.
  for (unsigned hz : {0u, RATE / 2u, 30000u, 1193180u}) {
    std::vector<int16_t> samples = one_second(hz);
    int loud = 0;
    for (int16_t s : samples) loud += s != 0;
    EXPECT_EQ(loud, 0) << hz << " Hz";
  }
}

TEST(SquareWave, BuffersContinueOneAnother) {
  pc::SquareWave whole(RATE), parts(RATE);
  std::vector<int16_t> once(1000), twice(1000);
  whole.fill(once.data(), once.size(), 523);
  parts.fill(twice.data(), 333, 523);
  // 333 samples are about 3.95 cycles at 523 Hz, so restarting the phase here would show.
  parts.fill(twice.data() + 333, twice.size() - 333, 523);
  EXPECT_EQ(once, twice);
}

}  // namespace
