#pragma once
// The speaker's sound through SDL audio. Without an audio device the speaker is silent,
// which is never an error: the tone log is kept either way.
#include <cstdint>
#include <optional>

#include "pc/hardware/speaker.h"
#include "pc/hardware/square_wave.h"

namespace pc {

class SdlAudio {
 public:
  // Opens the default output device, paused.
  explicit SdlAudio(const Speaker& speaker);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool has_device() const { return device_ != 0; }
  // Runs the device while the speaker sounds and pauses it while silent, when SDL plays
  // silence without calling back. Called at the machine's service points.
  void follow_speaker();

 private:
  static void fill(void* self, uint8_t* stream, int length);

  const Speaker& speaker_;
  bool subsystem_ = false;
  uint32_t device_ = 0;
  bool playing_ = false;
  std::optional<SquareWave> wave_;  // used by the audio thread only
};

}  // namespace pc
