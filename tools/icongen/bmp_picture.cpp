/*
 * Decodes an uncompressed 16-colour BMP held in memory into RGB bytes, top row first. The header
 * checks all come before the picture is touched, so a failed call sets the error text and leaves
 * the picture as it was. The pixel loop does no bounds tests of its own and depends on those
 * checks.
 */
#include "tools/icongen/bmp_picture.h"

namespace icongen {

namespace {

constexpr size_t FILE_HEADER = 14;
constexpr int MAX_SIDE = 4096;

// Each char is made unsigned first, or a byte of 0x80 and above would spread its sign over the
// higher bits.
uint32_t read_u32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

uint16_t read_u16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

}  // namespace

bool read_bmp_4bit(const std::string& bytes, RgbPicture& picture, std::string& error) {
  if (bytes.size() < FILE_HEADER + 40 || bytes.compare(0, 2, "BM") != 0) {
    error = "not a BMP file";
    return false;
  }
  const uint32_t pixel_offset = read_u32(bytes, 10);
  const uint32_t info_size = read_u32(bytes, FILE_HEADER);
  const int32_t width = static_cast<int32_t>(read_u32(bytes, 18));
  const int32_t stored_height = static_cast<int32_t>(read_u32(bytes, 22));
  const bool bottom_up = stored_height > 0;
  // A negative height marks rows stored from the top down. It is widened before negating because
  // the lowest 32-bit value has no positive counterpart.
  const int64_t height = bottom_up ? stored_height : -static_cast<int64_t>(stored_height);
  if (read_u16(bytes, 28) != 4 || read_u32(bytes, 30) != 0) {
    error = "not an uncompressed 16-colour BMP";
    return false;
  }
  if (width < 1 || width > MAX_SIDE || height < 1 || height > MAX_SIDE || info_size < 40) {
    error = "the BMP's size is out of range";
    return false;
  }
  uint32_t colours = read_u32(bytes, 46);
  // A count of zero stands for the full 16 entries.
  if (colours == 0 || colours > 16) colours = 16;
  const size_t palette_at = FILE_HEADER + info_size;
  // Rows are padded to four bytes: a width of 9 needs 5 bytes and takes 8.
  const size_t row_bytes = (static_cast<size_t>(width) + 7) / 8 * 4;
  // The offset is tested before it is subtracted, since the unsigned difference would otherwise
  // wrap to a huge size.
  if (palette_at + colours * 4 > bytes.size() || pixel_offset > bytes.size() ||
      row_bytes * height > bytes.size() - pixel_offset) {
    error = "the BMP file is cut short";
    return false;
  }
  picture.width = width;
  picture.height = static_cast<int>(height);
  picture.rgb.assign(static_cast<size_t>(width) * picture.height * 3, 0);
  for (int y = 0; y < picture.height; ++y) {
    const size_t row = pixel_offset + row_bytes * (bottom_up ? picture.height - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      const uint8_t pair = static_cast<uint8_t>(bytes[row + x / 2]);
      const uint32_t index = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
      if (index >= colours) continue;               // not in the palette: left black
      const size_t entry = palette_at + index * 4;  // blue, green, red, unused
      uint8_t* out = &picture.rgb[(static_cast<size_t>(y) * width + x) * 3];
      out[0] = static_cast<uint8_t>(bytes[entry + 2]);
      out[1] = static_cast<uint8_t>(bytes[entry + 1]);
      out[2] = static_cast<uint8_t>(bytes[entry]);
    }
  }
  return true;
}

}  // namespace icongen
