#pragma once
// The PC speaker on timer channel 2: a square wave of the last frequency set, or silence.
// Every change is logged with the machine time, so tests can read what was sounded.
#include <atomic>
#include <cstdint>
#include <vector>

namespace pc {

struct Tone {
  uint64_t at_us;  // machine clock
  unsigned hz;     // 0: silence
  bool operator==(const Tone&) const = default;
};

class Speaker {
 public:
  void sound(unsigned hz, uint64_t now_us);
  void nosound(uint64_t now_us);

  const std::vector<Tone>& log() const { return log_; }
  void clear_log() { log_.clear(); }
  // Read by the audio callback on its own thread.
  unsigned current_hz() const { return hz_.load(std::memory_order_relaxed); }

 private:
  static constexpr size_t LOG_LIMIT = 4096;
  void record(unsigned hz, uint64_t now_us);

  std::vector<Tone> log_;
  std::atomic<unsigned> hz_{0};
};

}  // namespace pc
