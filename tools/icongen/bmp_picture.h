#pragma once
// Reads an uncompressed 16-colour BMP, the logo's format: the file header, an information
// header of at least 40 bytes, the palette behind it and 4-bit rows (bottom-up, or top-down
// for a negative height), each padded to 4 bytes. The headers are checked and every read
// stays inside the file.
#include <cstdint>
#include <string>
#include <vector>

namespace icongen {

struct RgbPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows from the top
};

// False with a one-line reason in `error` when the bytes are not such a BMP.
bool read_bmp_4bit(const std::string& bytes, RgbPicture& picture, std::string& error);

}  // namespace icongen
