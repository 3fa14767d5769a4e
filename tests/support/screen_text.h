#pragma once
// Text read back from the screen: the characters of the 8x8 font whose pixels in one
// colour fill cells of a line exactly, for checking what a field or a box says.
#include <cstdint>
#include <functional>
#include <string>

#include "shell/platform/fonts.h"

namespace lmd_test {

// Colour number at (x, y): of the framebuffer or of a screenshot.
using PixelAt = std::function<uint8_t(int x, int y)>;

// `count` cells from (left, top), each 8x8; a cell whose pixels of `colour` match no glyph
// reads as '?'. Printable ASCII is tried first, so a blank cell reads as a space.
inline std::string read_text(const PixelAt& at, int left, int top, int count, uint8_t colour) {
  std::string text;
  for (int cell = 0; cell < count; ++cell) {
    lmd::fonts::Glyph8x8 seen{};
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        if (at(left + 8 * cell + column, top + row) == colour)
          seen[row] = static_cast<uint8_t>(seen[row] | (0x80 >> column));
    char found = '?';
    for (int pass = 0; pass < 2 && found == '?'; ++pass)
      for (int c = 0; c < 256; ++c) {
        const bool ascii = c >= 32 && c <= 126;
        if (ascii != (pass == 0) || lmd::fonts::BITMAP_8X8[c] != seen) continue;
        found = static_cast<char>(c);
        break;
      }
    text += found;
  }
  return text;
}

// The same, with trailing blanks taken off.
inline std::string read_line(const PixelAt& at, int left, int top, int count, uint8_t colour) {
  std::string text = read_text(at, left, top, count, colour);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Whether every pixel of each character of `text` from (left, top) has `colour`: for text
// drawn over a background that has pixels of that colour of its own.
inline bool draws_text(const PixelAt& at, int left, int top, const std::string& text,
                       uint8_t colour) {
  for (size_t cell = 0; cell < text.size(); ++cell) {
    const lmd::fonts::Glyph8x8& glyph = lmd::fonts::BITMAP_8X8[static_cast<uint8_t>(text[cell])];
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column)
        if ((glyph[row] & (0x80 >> column)) &&
            at(left + 8 * static_cast<int>(cell) + column, top + row) != colour)
          return false;
  }
  return true;
}

}  // namespace lmd_test
