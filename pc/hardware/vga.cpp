#include "pc/hardware/vga.h"

namespace pc {

namespace {

// BGI's EGAVGA driver maps the 16 colours onto these DAC registers.
constexpr std::array<uint8_t, 16> DEFAULT_PALETTE = {0,  1,  2,  3,  4,  5,  20, 7,
                                                     56, 57, 58, 59, 60, 61, 62, 63};

// The 64-colour EGA palette that the VGA BIOS loads: register n has red = 42*bit2 + 21*bit5,
// green = 42*bit1 + 21*bit4, blue = 42*bit0 + 21*bit3.
constexpr Rgb6 ega_colour(int n) {
  auto channel = [n](int high_bit, int low_bit) {
    return static_cast<uint8_t>(((n >> high_bit) & 1) * 42 + ((n >> low_bit) & 1) * 21);
  };
  return Rgb6{channel(2, 5), channel(1, 4), channel(0, 3)};
}

}  // namespace

uint32_t rgb6_to_rgb888(Rgb6 c) {
  auto eight = [](uint8_t v) { return static_cast<uint32_t>((v & 63) * 255 / 63); };
  return (eight(c.r) << 16) | (eight(c.g) << 8) | eight(c.b);
}

Vga::Vga() { reset_palette(); }

void Vga::reset_palette() {
  palette_ = DEFAULT_PALETTE;
  for (int reg = 0; reg < 256; ++reg) dac_[reg] = ega_colour(reg & 63);
  mark_changed();
}

void Vga::clear() {
  pixels_.fill(0);
  mark_changed();
}

void Vga::set_palette_entry(int entry, uint8_t dac_register) {
  palette_[entry & 15] = dac_register;
  mark_changed();
}

void Vga::set_dac(int reg, Rgb6 value) {
  dac_[reg & 255] = Rgb6{static_cast<uint8_t>(value.r & 63), static_cast<uint8_t>(value.g & 63),
                         static_cast<uint8_t>(value.b & 63)};
  mark_changed();
}

void Vga::set_refresh(bool on) {
  if (refresh_on_ == on) return;
  refresh_on_ = on;
  mark_changed();
}

std::array<uint32_t, 16> Vga::shown_colours() const {
  std::array<uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i)
    colours[i] = rgb6_to_rgb888(refresh_on_ ? dac_[palette_[i]] : dac_[0]);
  return colours;
}

}  // namespace pc
