/*
 * Builds a whole BMP in memory as one string: headers, palette, then the packed rows, appended
 * strictly in file order. The put helpers emit the low byte first whatever the host's own byte
 * order, so the result is the same on every machine.
 */
#include "bmp_file.h"

namespace bmpgen {

namespace {

constexpr uint32_t FILE_HEADER_BYTES = 14;
constexpr uint32_t INFO_HEADER_BYTES = 40;
constexpr uint32_t PALETTE_BYTES = 16 * 4;
constexpr uint32_t PIXELS_PER_METRE = 2835;  // 72 dpi

void put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void put32(std::string& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v & 0xFFFF));
  put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

std::string bmp_4bit(int width, int height, const std::vector<uint8_t>& pixels,
                     const std::array<Rgb6, 16>& palette) {
  const uint32_t row_bytes = static_cast<uint32_t>(width) / 2;
  const uint32_t image_bytes = row_bytes * static_cast<uint32_t>(height);
  // Pixel data starts at 14 + 40 + 64 = 118. A 64x64 picture has 32-byte rows and 2048 image
  // bytes, so the size field holds 2166.
  const uint32_t offset = FILE_HEADER_BYTES + INFO_HEADER_BYTES + PALETTE_BYTES;
  std::string out;
  out += "BM";
  put32(out, offset + image_bytes);
  put32(out, 0);  // reserved
  put32(out, offset);
  put32(out, INFO_HEADER_BYTES);
  put32(out, static_cast<uint32_t>(width));
  put32(out, static_cast<uint32_t>(height));  // positive: bottom-up
  put16(out, 1);                              // planes
  put16(out, 4);                              // bits per pixel
  put32(out, 0);                              // no compression
  put32(out, image_bytes);
  put32(out, PIXELS_PER_METRE);
  put32(out, PIXELS_PER_METRE);
  put32(out, 16);  // colours used
  put32(out, 16);  // colours important
  for (const Rgb6& c : palette) {
    out += static_cast<char>(to_byte(c.b));
    out += static_cast<char>(to_byte(c.g));
    out += static_cast<char>(to_byte(c.r));
    out += '\0';
  }
  // The left pixel needs no mask, because the cast to one byte drops whatever the shift pushes
  // above bit 7.
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; x += 2)
      out += static_cast<char>(pixels[y * width + x] << 4 | (pixels[y * width + x + 1] & 0x0F));
  return out;
}

}  // namespace bmpgen
