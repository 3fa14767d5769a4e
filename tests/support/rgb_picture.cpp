/*
 * Decodes a PNG file into packed RGB bytes through libpng's simplified API, and looks up the
 * expected pointer colour at a screen position.
 */
#include "tests/support/rgb_picture.h"

#include <png.h>

#include "pc/bios/pointer_arrow.h"

namespace lmd_test {

bool read_rgb_png(const std::filesystem::path& path, RgbImage& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    error = png.message;
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  // The size depends on the format, so that is set first.
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
    error = png.message;
    png_image_free(&png);
    return false;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  return true;
}

// With the hot spot at (100, 50), the point (102, 53) reads row 3, column 2 of the arrow's bitmap.
std::optional<uint32_t> arrow_at(int x, int y, int hot_x, int hot_y) {
  int col = x - hot_x, row = y - hot_y;
  if (row < 0 || row >= pc::POINTER_HEIGHT || col < 0 || col >= pc::POINTER_WIDTH)
    return std::nullopt;
  char c = pc::POINTER_ARROW[row][col];
  if (c == 'X') return pc::POINTER_OUTLINE_RGB;
  if (c == 'o') return pc::POINTER_FILL_RGB;
  return std::nullopt;
}

}  // namespace lmd_test
