#pragma once
// Scales a picture to a square icon by area: each icon pixel is the mean of the picture's
// pixels under it, weighted by how much of each it covers. Enlarging by a whole factor so
// gives plain blocks; shrinking blends a dithered logo into its intended shades.
#include "tools/icongen/bmp_picture.h"

namespace icongen {

RgbPicture scale_to_square(const RgbPicture& picture, int side);

}  // namespace icongen
