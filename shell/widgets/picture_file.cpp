/*
 * Skips the headers and reads the pixel rows in one go; the integer division drops a last row that
 * was cut off.
 */
#include "shell/widgets/picture_file.h"

namespace lmd {

PictureRows read_picture(std::FILE* file) {
  PictureRows picture;
  std::array<uint8_t, PICTURE_PIXEL_OFFSET> headers;
  if (std::fread(headers.data(), 1, headers.size(), file) != headers.size()) return picture;
  const size_t read = std::fread(picture.bytes.data(), 1, picture.bytes.size(), file);
  picture.rows = static_cast<int>(read / PICTURE_ROW_BYTES);
  return picture;
}

}  // namespace lmd
