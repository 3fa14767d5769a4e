#pragma once
// The picture a display shows: the framebuffer in the colours each number shows now,
// with the driver's pointer on top, as 0x00RRGGBB pixels. It remembers what it shows,
// so that an update converts only the rows that changed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/hardware/vga.h"
#include "pc/host/display.h"

namespace pc {

// Rows first..last-1; empty when first == last.
struct RowRange {
  int first = 0, last = 0;
  bool empty() const { return first >= last; }
  bool operator==(const RowRange&) const = default;
};

class FrameImage {
 public:
  FrameImage();

  // Brings the picture up to what `vga` and `pointer` show and returns the rows that
  // changed. While the refresh is off the whole screen, pointer included, shows DAC
  // register 0.
  RowRange update(const Vga& vga, const PointerState& pointer);

  const uint32_t* pixels() const { return pixels_.data(); }
  const uint32_t* row(int y) const {
    return pixels_.data() + static_cast<size_t>(y) * SCREEN_WIDTH;
  }
  uint32_t pixel(int x, int y) const { return row(y)[x]; }

 private:
  std::vector<uint32_t> pixels_;
  std::vector<uint8_t> numbers_;  // the colour numbers the picture was made from
  std::array<uint32_t, 16> colours_{};
  PointerState pointer_;
  bool valid_ = false;
};

// Draws the arrow with its hot spot at (x, y) into a SCREEN_WIDTH x SCREEN_HEIGHT picture,
// clipped to the screen.
void draw_pointer(int x, int y, uint32_t* picture);

}  // namespace pc
