#pragma once
// The logo's scene: a shiny red ball on a checkered floor under a blue sky, traced with
// one light, a shadow and one bounce of reflection. Only +, -, *, / and sqrt are used, so
// every IEEE machine renders the same values and the committed file can be remade exactly.
#include "palette.h"

namespace bmpgen {

// The colour seen through pixel (x, y) of a size x size picture, y downwards, averaged
// over a few rays inside the pixel.
Rgb render_pixel(int x, int y, int size);

}  // namespace bmpgen
