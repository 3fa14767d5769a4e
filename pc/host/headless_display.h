#pragma once
// The display of a run without a window: frames go nowhere (screenshots read the
// framebuffer), and no host input arrives except through a script or SIGINT.
#include "pc/host/display.h"

namespace pc {

class HeadlessDisplay final : public Display {
 public:
  void present(const Vga&, const PointerState&) override { ++frames_; }
  void poll_input(HostInput&) override {}
  void wait_input(uint64_t timeout_us) override;
  uint64_t refresh_interval_us() const override { return 16667; }
  uint64_t frames() const { return frames_; }

 private:
  uint64_t frames_ = 0;
};

}  // namespace pc
