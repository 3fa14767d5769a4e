#pragma once
// The logo picture file: 64x64 pixels of 4 bits, bottom-up, in the layout of a 16-colour
// BMP. Only the layout is relied on: the first 118 bytes (file header, information
// header, 16-entry palette) are skipped unread, and the 2048 bytes after them are the
// pixels, 32 bytes a row, the left pixel of each byte in its high four bits.
#include <array>
#include <cstdint>
#include <cstdio>

namespace lmd {

inline constexpr int PICTURE_SIZE = 64;
inline constexpr int PICTURE_PIXEL_OFFSET = 118;
inline constexpr int PICTURE_ROW_BYTES = PICTURE_SIZE / 2;
inline constexpr int PICTURE_BYTES = PICTURE_ROW_BYTES * PICTURE_SIZE;

struct PictureRows {
  std::array<uint8_t, PICTURE_BYTES> bytes{};  // the rows in file order, bottom row first
  int rows = 0;                                // rows read whole, 0..PICTURE_SIZE
};

// Reads from the file's current position. A file that ends early yields the rows it holds
// whole; the bytes of a row it cuts short are not counted.
PictureRows read_picture(std::FILE* file);

}  // namespace lmd
