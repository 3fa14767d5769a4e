// Any bytes as a logo file: the reader never reads or writes out of bounds, and yields
// exactly the whole rows that follow the 118 header bytes, as they are in the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "shell/widgets/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;  // fmemopen refuses an empty buffer
  std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  const lmd::PictureRows picture = lmd::read_picture(file);
  std::fclose(file);

  const size_t pixels = size > lmd::PICTURE_PIXEL_OFFSET ? size - lmd::PICTURE_PIXEL_OFFSET : 0;
  size_t rows = pixels / lmd::PICTURE_ROW_BYTES;
  if (rows > lmd::PICTURE_SIZE) rows = lmd::PICTURE_SIZE;
  if (picture.rows != static_cast<int>(rows)) __builtin_trap();
  const size_t bytes = rows * lmd::PICTURE_ROW_BYTES;
  if (bytes && std::memcmp(picture.bytes.data(), data + lmd::PICTURE_PIXEL_OFFSET, bytes) != 0)
    __builtin_trap();
  return 0;
}
