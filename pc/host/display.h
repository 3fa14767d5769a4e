#pragma once
// The seam between the machine and the host's screen and input devices. A display shows
// frames and hands host input to the machine; SDL appears only behind this interface.
#include <cstdint>

#include "pc/bios/mouse_driver.h"
#include "pc/hardware/vga.h"

namespace pc {

// Where host input enters the machine. Called only from the machine's service points.
class HostInput {
 public:
  virtual ~HostInput() = default;
  // One byte of scan code set 1 (make, break, E0 prefixes), raising IRQ 1.
  virtual void scan_code(uint8_t code) = 0;
  virtual void mouse_moved(int x, int y) = 0;
  virtual void mouse_button(MouseButton button, bool down) = 0;
  // The user closed the window.
  virtual void close_requested() = 0;
};

struct PointerState {
  bool shown = false;
  int x = 0, y = 0;
};

class Display {
 public:
  virtual ~Display() = default;
  // Shows the framebuffer through the colours each number shows now, the pointer on top.
  virtual void present(const Vga& vga, const PointerState& pointer) = 0;
  // Hands all pending host input to `input` without waiting.
  virtual void poll_input(HostInput& input) = 0;
  // Sleeps until host input may be waiting or `timeout_us` has passed.
  virtual void wait_input(uint64_t timeout_us) = 0;
  // Shortest time between two presented frames (one display refresh).
  virtual uint64_t refresh_interval_us() const = 0;
};

}  // namespace pc
