/*
 * Publishes the current frequency for the audio thread and keeps a bounded log of the changes.
 */
#include "pc/hardware/speaker.h"

namespace pc {

void Speaker::record(unsigned hz, uint64_t now_us) {
  hz_.store(hz, std::memory_order_relaxed);
  // At 4096 entries the oldest 2048 go.
  if (log_.size() >= LOG_LIMIT) log_.erase(log_.begin(), log_.begin() + LOG_LIMIT / 2);
  log_.push_back(Tone{now_us, hz});
}

void Speaker::sound(unsigned hz, uint64_t now_us) { record(hz, now_us); }

void Speaker::nosound(uint64_t now_us) { record(0, now_us); }

}  // namespace pc
