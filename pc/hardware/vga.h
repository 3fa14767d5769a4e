#pragma once
// The VGA adapter in the 640x480 16-colour mode: one byte per pixel holding the colour
// number, 16 palette entries naming DAC registers, 256 six-bit DAC registers.
#include <array>
#include <cstdint>

namespace pc {

inline constexpr int SCREEN_WIDTH = 640;
inline constexpr int SCREEN_HEIGHT = 480;
inline constexpr int SCREEN_RIGHT = SCREEN_WIDTH - 1;    // the last column
inline constexpr int SCREEN_BOTTOM = SCREEN_HEIGHT - 1;  // the last row

struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb6&) const = default;
};

class Vga {
 public:
  Vga();

  uint8_t* pixels() { return pixels_.data(); }
  const uint8_t* pixels() const { return pixels_.data(); }
  uint8_t pixel(int x, int y) const { return pixels_[y * SCREEN_WIDTH + x]; }

  // Drawing code calls this once after it wrote pixels, so the display knows to present.
  void mark_changed() { ++generation_; }
  uint64_t generation() const { return generation_; }

  uint8_t palette_entry(int entry) const { return palette_[entry & 15]; }
  void set_palette_entry(int entry, uint8_t dac_register);
  Rgb6 dac(int reg) const { return dac_[reg & 255]; }
  void set_dac(int reg, Rgb6 value);
  // The palette and DAC of BGI's VGA 16-colour mode.
  void reset_palette();
  void clear();

  // While the refresh is off the display shows DAC register 0 everywhere.
  void set_refresh(bool on);
  bool refresh_on() const { return refresh_on_; }

  // 0x00RRGGBB of what each colour number shows now (8-bit channels, v * 255 / 63).
  std::array<uint32_t, 16> shown_colours() const;

 private:
  std::array<uint8_t, SCREEN_WIDTH * SCREEN_HEIGHT> pixels_{};
  std::array<uint8_t, 16> palette_{};
  std::array<Rgb6, 256> dac_{};
  bool refresh_on_ = true;
  uint64_t generation_ = 1;
};

uint32_t rgb6_to_rgb888(Rgb6 c);

}  // namespace pc
