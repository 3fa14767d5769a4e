#pragma once
// A 16-colour BMP: 14-byte file header, 40-byte information header, 16-entry palette,
// pixel rows from the bottom up, two pixels a byte with the left one in the high bits.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "palette.h"

namespace bmpgen {

// `pixels` holds colour numbers, rows from the top; the width must be a multiple of 8 so
// that the rows need no padding.
std::string bmp_4bit(int width, int height, const std::vector<uint8_t>& pixels,
                     const std::array<Rgb6, 16>& palette);

}  // namespace bmpgen
