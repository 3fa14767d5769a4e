/*
 * Copies each strip's rows out of its decoded TGA into one picture of the full size. Every check
 * comes before the copy, so a strip that is refused leaves the rows already added as they were.
 */
#include "adapter/spread/strip_assembly.h"

#include <algorithm>

namespace adapter {

bool StripAssembly::add(const Strip& strip, std::string_view tga, std::string& error) {
  Picture part;
  if (!parse_tga(tga, part, error)) return false;
  const int rows = strip.last_row - strip.first_row + 1;
  if (part.width != width_ || (part.height != height_ && part.height != rows) ||
      strip.first_row < 1 || strip.last_row > height_ || rows < 1) {
    error = "a strip of " + std::to_string(part.width) + "x" + std::to_string(part.height) +
            " pixels for rows " + std::to_string(strip.first_row) + "-" +
            std::to_string(strip.last_row) + " of " + std::to_string(width_) + "x" +
            std::to_string(height_);
    return false;
  }
  // The first strip that fits settles the bytes per pixel for all later ones; the zero fill makes
  // missing rows black.
  if (picture_.pixels.empty()) {
    picture_.width = width_;
    picture_.height = height_;
    picture_.bytes_per_pixel = part.bytes_per_pixel;
    picture_.pixels.assign(size_t(width_) * size_t(height_) * size_t(part.bytes_per_pixel), 0);
  } else if (part.bytes_per_pixel != picture_.bytes_per_pixel) {
    error = "strips of " + std::to_string(picture_.bytes_per_pixel * 8) + " and " +
            std::to_string(part.bytes_per_pixel * 8) + " bits";
    return false;
  }
  const size_t row_size = size_t(width_) * size_t(part.bytes_per_pixel);
  // For rows 101-150 of 480, a full-height part is read from row index 100 and a part of 50 rows
  // from 0; both are written at 100.
  const size_t from_row = part.height == height_ ? size_t(strip.first_row - 1) : 0;
  std::copy_n(part.pixels.begin() + std::ptrdiff_t(from_row * row_size), size_t(rows) * row_size,
              picture_.pixels.begin() + std::ptrdiff_t(size_t(strip.first_row - 1) * row_size));
  return true;
}

}  // namespace adapter
