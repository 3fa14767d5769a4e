#pragma once
// Ordered dithering to a 16-colour palette: each pixel becomes one of the two palette
// colours whose mix comes closest to it, picked by a Bayer threshold so that areas of one
// colour turn into even patterns. Only the colours whose bits are set in `allowed` are
// used.
#include <array>
#include <cstdint>

#include "palette.h"

namespace bmpgen {

uint8_t dither(const Rgb& colour, int x, int y, const std::array<Rgb6, 16>& palette,
               uint16_t allowed);

}  // namespace bmpgen
