#pragma once
// The graphics library's two fonts, converted at build time from Debian's font packages
// (tools/fontgen) and compiled in.
#include <array>
#include <cstdint>

namespace lmd::fonts {

// DEFAULT_FONT: one 8x8 glyph per code page 437 character; row 0 is the top row and
// bit 7 of a row is its leftmost pixel.
using Glyph8x8 = std::array<uint8_t, 8>;
extern const std::array<Glyph8x8, 256> BITMAP_8X8;

// GOTHIC_FONT: the Hershey "gothiceng" strokes for ASCII 32..126. Coordinates are Hershey
// units, x to the right and y downwards, relative to the glyph's centre line.
struct StrokePoint {
  int8_t x, y;
};
inline constexpr int8_t PEN_UP = -128;  // a point {PEN_UP, PEN_UP} lifts the pen

struct StrokeGlyph {
  int8_t left, right;  // bearings: the glyph spans right - left units
  uint16_t first;      // index of its first point in GOTHIC_POINTS
  uint16_t count;
};

inline constexpr int GOTHIC_FIRST_CHAR = 32;
inline constexpr int GOTHIC_LAST_CHAR = 126;
extern const std::array<StrokeGlyph, GOTHIC_LAST_CHAR - GOTHIC_FIRST_CHAR + 1> GOTHIC_GLYPHS;
extern const StrokePoint GOTHIC_POINTS[];
extern const int GOTHIC_POINT_COUNT;

}  // namespace lmd::fonts
