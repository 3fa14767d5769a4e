#pragma once
// The 16 colours the shell shows: the VGA defaults of the graphics library's 16-colour
// mode, with light grey, dark grey and white softened to the greys the shell sets at
// start-up. 6-bit intensities, as the DAC holds them.
#include <array>
#include <cstdint>

namespace bmpgen {

struct Rgb {
  double r, g, b;  // 0..1
};

struct Rgb6 {
  uint8_t r, g, b;
};

inline constexpr std::array<Rgb6, 16> SHELL_PALETTE = {{
    {0, 0, 0},     // 0 black
    {0, 0, 42},    // 1 blue
    {0, 42, 0},    // 2 green
    {0, 42, 42},   // 3 cyan
    {42, 0, 0},    // 4 red
    {42, 0, 42},   // 5 magenta
    {42, 21, 0},   // 6 brown
    {38, 38, 38},  // 7 light grey, softened
    {36, 36, 36},  // 8 dark grey, softened
    {21, 21, 63},  // 9 light blue
    {21, 63, 21},  // 10 light green
    {21, 63, 63},  // 11 light cyan
    {63, 21, 21},  // 12 light red
    {63, 21, 63},  // 13 light magenta
    {63, 63, 21},  // 14 yellow
    {52, 52, 52},  // 15 white, softened
}};

inline Rgb to_unit(Rgb6 c) { return Rgb{c.r / 63.0, c.g / 63.0, c.b / 63.0}; }

// 6-bit to 8-bit, as the window shows them.
inline uint8_t to_byte(uint8_t level) { return static_cast<uint8_t>(level * 255 / 63); }

}  // namespace bmpgen
