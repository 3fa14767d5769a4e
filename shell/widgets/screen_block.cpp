/*
 * Keeps a rectangle of the screen in one far-heap block: a header, then one library image for each
 * band of rows. new_screen_block clips the rectangle, picks the band height and sizes the block;
 * get_screen_block and put_screen_block then walk the same bands from the stored header, so the
 * images line up both ways. Copying in must come before putting back, because allocation fills in
 * the header alone.
 */
#include "shell/widgets/screen_block.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"

namespace lmd {

namespace {

// imagesize's answer for an image of 64 KB or more, and the library's image layout: a
// 4-byte header, then rows of two pixels a byte.
constexpr unsigned IMAGE_TOO_BIG = 0xFFFF;
constexpr unsigned IMAGE_HEADER_BYTES = 4;

// The alignment rounds the struct's size up, so the first image, which starts straight after it,
// is as well aligned as the block.
struct alignas(std::max_align_t) BlockHeader {
  int16_t left, top, right, bottom;
  int16_t band_rows;  // rows of every band but perhaps the last
  bool empty;
};

struct Area {
  int left, top, right, bottom;
  bool empty() const { return left > right || top > bottom; }
};

Area on_screen(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return Area{std::max<int>(std::min(x1, x2), 0), std::max<int>(std::min(y1, y2), 0),
              std::min<int>(std::max(x1, x2), SCREEN_RIGHT),
              std::min<int>(std::max(y1, y2), SCREEN_BOTTOM)};
}

// Needs an area that is not empty. At 640 pixels wide a row takes 320 bytes, so a band holds 65530
// / 320 = 204 rows.
int rows_per_band(const Area& area) {
  const int height = area.bottom - area.top + 1;
  if (imagesize(area.left, area.top, area.right, area.bottom) != IMAGE_TOO_BIG) return height;
  // The + 2 counts both edge columns and rounds an odd width up to a whole byte.
  const unsigned row_bytes = static_cast<unsigned>(area.right - area.left + 2) / 2;
  return static_cast<int>((IMAGE_TOO_BIG - 1 - IMAGE_HEADER_BYTES) / row_bytes);
}

// Calls `each(band_top, band_bottom)` for the bands of the area, top to bottom.
template <typename Each>
void for_each_band(const BlockHeader& header, Each each) {
  // An empty block has band_rows 0, which would never advance this loop, so callers test `empty`
  // first.
  for (int top = header.top; top <= header.bottom; top += header.band_rows)
    each(top, std::min<int>(top + header.band_rows - 1, header.bottom));
}

}  // namespace

void* new_screen_block(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const Area area = on_screen(x1, y1, x2, y2);
  BlockHeader header{};
  // An area wholly off the screen still gets a block, of the header alone, so null is left to mean
  // a failed allocation.
  header.empty = area.empty();
  unsigned long bytes = sizeof(BlockHeader);
  if (!header.empty) {
    header.left = static_cast<int16_t>(area.left);
    header.top = static_cast<int16_t>(area.top);
    header.right = static_cast<int16_t>(area.right);
    header.bottom = static_cast<int16_t>(area.bottom);
    header.band_rows = static_cast<int16_t>(rows_per_band(area));
    for_each_band(header, [&](int top, int bottom) {
      // Summed band by band because each image carries its own header.
      bytes += imagesize(area.left, top, area.right, bottom);
    });
  }
  void* block = farmalloc(bytes);
  if (block) new (block) BlockHeader(header);
  return block;
}

void get_screen_block(void* block) {
  const BlockHeader& header = *static_cast<const BlockHeader*>(block);
  if (header.empty) return;
  auto* image = static_cast<unsigned char*>(block) + sizeof(BlockHeader);
  for_each_band(header, [&](int top, int bottom) {
    getimage(header.left, top, header.right, bottom, image);
    // Must advance by the same imagesize that sized the block, or later bands would land in the
    // wrong place.
    image += imagesize(header.left, top, header.right, bottom);
  });
}

void put_screen_block(const void* block) {
  const BlockHeader& header = *static_cast<const BlockHeader*>(block);
  if (header.empty) return;
  const auto* image = static_cast<const unsigned char*>(block) + sizeof(BlockHeader);
  for_each_band(header, [&](int top, int bottom) {
    putimage(header.left, top, image, COPY_PUT);
    image += imagesize(header.left, top, header.right, bottom);
  });
}

void free_screen_block(void* block) { farfree(block); }

}  // namespace lmd
