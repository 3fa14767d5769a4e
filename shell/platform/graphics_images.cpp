/*
 * Copies rectangles between the framebuffer and packed images of two pixels per byte. imagesize
 * and getimage share the same corner handling and size calculation, so a buffer of imagesize bytes
 * holds all that getimage writes. putimage takes its dimensions from the image's header alone. It
 * writes through the raw pixel pointer, so it does its own clipping and marks the screen changed
 * at the end.
 */
#include <cstdint>
#include <utility>

#include "shell/platform/graphics.h"
#include "shell/platform/graphics_context.h"
#include "shell/platform/raster.h"

namespace lmd {

namespace {

using gfx::coord;

constexpr unsigned HEADER_BYTES = 4;
constexpr unsigned TOO_BIG = 0xFFFF;

struct Area {
  int left, top, width, height;
};

// Coordinates are cut to 16 bits before they are ordered, since the cut can change which is
// larger. Both corners count: 10 to 19 is 10 wide.
Area normalised(int left, int top, int right, int bottom) {
  int l = coord(left), t = coord(top), r = coord(right), b = coord(bottom);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return Area{l, t, r - l + 1, b - t + 1};
}

// An odd width rounds up: 5 pixels take 3 bytes.
unsigned row_bytes(int width) { return static_cast<unsigned>(width + 1) / 2; }

// The byte count of an image of `area`, or TOO_BIG when it does not fit 16 bits.
unsigned bytes_for(const Area& area) {
  // The full 640x480 screen needs 4 + 320 * 480 = 153604 bytes and so counts as too big. A size of
  // exactly 0xFFFF is refused too, because that value is the marker.
  unsigned long size =
      HEADER_BYTES + static_cast<unsigned long>(row_bytes(area.width)) * area.height;
  return size >= TOO_BIG ? TOO_BIG : static_cast<unsigned>(size);
}

uint8_t combine(uint8_t screen, uint8_t image, int op) {
  switch (op) {
    case XOR_PUT:
      return screen ^ image;
    case OR_PUT:
      return screen | image;
    case AND_PUT:
      return screen & image;
    case NOT_PUT:
      // The complement also sets the upper four bits, so it is masked back to a colour number.
      return ~image & 15;
    default:
      return image;
  }
}

}  // namespace

unsigned imagesize(int left, int top, int right, int bottom) {
  return bytes_for(normalised(left, top, right, bottom));
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
  pc::Vga* vga = gfx::screen();
  if (!vga || !bitmap) return;
  Area area = normalised(left, top, right, bottom);
  if (bytes_for(area) == TOO_BIG) return gfx::set_result(grError);
  auto* out = static_cast<uint8_t*>(bitmap);
  unsigned w = area.width - 1, h = area.height - 1;
  *out++ = w & 0xFF;
  *out++ = w >> 8;
  *out++ = h & 0xFF;
  *out++ = h >> 8;
  for (int row = 0; row < area.height; ++row) {
    int y = area.top + row;
    for (int col = 0; col < area.width; col += 2) {
      auto at = [&](int x) { return raster::on_screen(x, y) ? vga->pixel(x, y) : uint8_t{0}; };
      uint8_t high = at(area.left + col);
      // In an odd width the last column has no right neighbour, and its low half is written as 0.
      uint8_t low = col + 1 < area.width ? at(area.left + col + 1) : 0;
      *out++ = static_cast<uint8_t>(high << 4 | low);
    }
  }
}

void putimage(int left, int top, const void* bitmap, int op) {
  pc::Vga* vga = gfx::screen();
  if (!vga || !bitmap) return;
  if (op < COPY_PUT || op > NOT_PUT) return gfx::set_result(grError);
  const auto* in = static_cast<const uint8_t*>(bitmap);
  // The header holds each dimension less one: bytes 9, 0 mean a width of 10.
  int width = (in[0] | in[1] << 8) + 1, height = (in[2] | in[3] << 8) + 1;
  in += HEADER_BYTES;
  int x0 = coord(left), y0 = coord(top);
  uint8_t* pixels = vga->pixels();
  // The input pointer moves on in the loop header so that a row skipped by continue still uses up
  // its bytes.
  for (int row = 0; row < height; ++row, in += row_bytes(width)) {
    int y = y0 + row;
    if (y < 0 || y >= pc::SCREEN_HEIGHT) continue;
    for (int col = 0; col < width; ++col) {
      int x = x0 + col;
      if (x < 0 || x >= pc::SCREEN_WIDTH) continue;
      uint8_t packed = in[col / 2];
      uint8_t image = col % 2 ? packed & 15 : packed >> 4;
      uint8_t& pixel = pixels[y * pc::SCREEN_WIDTH + x];
      pixel = combine(pixel, image, op);
    }
  }
  vga->mark_changed();
}

}  // namespace lmd
