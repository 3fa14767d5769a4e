/*
 * Converts the framebuffer to RGB and limits the work to one band of rows. An update compares the
 * colour numbers with those of the last conversion, widens the band by the rows the pointer left
 * or entered, converts it and draws the pointer over it. The new state is stored last, since the
 * comparisons need the old one. The first update, or any change of colours, converts the whole
 * screen.
 */
#include "pc/host/frame_image.h"

#include <algorithm>
#include <cstring>

#include "pc/bios/pointer_arrow.h"

namespace pc {

namespace {

constexpr size_t SCREEN_PIXELS = static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT;

RowRange pointer_rows(const PointerState& pointer) {
  if (!pointer.shown) return {};
  // Clamping both ends makes a pointer wholly off the screen an empty range, such as 480..480.
  return RowRange{std::clamp(pointer.y, 0, SCREEN_HEIGHT),
                  std::clamp(pointer.y + POINTER_HEIGHT, 0, SCREEN_HEIGHT)};
}

RowRange join(RowRange a, RowRange b) {
  // An empty range is usually 0..0, which would otherwise stretch the result up to row 0.
  if (a.empty()) return b;
  if (b.empty()) return a;
  return RowRange{std::min(a.first, b.first), std::max(a.last, b.last)};
}

}  // namespace

FrameImage::FrameImage() : pixels_(SCREEN_PIXELS, 0), numbers_(SCREEN_PIXELS, 0) {}

RowRange FrameImage::update(const Vga& vga, const PointerState& wanted) {
  const std::array<uint32_t, 16> colours = vga.shown_colours();
  PointerState pointer = wanted;
  pointer.shown = wanted.shown && vga.refresh_on();
  const uint8_t* source = vga.pixels();

  RowRange changed;
  if (!valid_ || colours != colours_) {
    changed = RowRange{0, SCREEN_HEIGHT};
  } else {
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      size_t offset = static_cast<size_t>(y) * SCREEN_WIDTH;
      if (std::memcmp(source + offset, numbers_.data() + offset, SCREEN_WIDTH) == 0) continue;
      if (changed.empty()) changed.first = y;
      // There is one range only: changes in rows 10 and 200 give 10..201, and the rows between are
      // converted too.
      changed.last = y + 1;
    }
    bool pointer_moved = pointer.shown != pointer_.shown ||
                         (pointer.shown && (pointer.x != pointer_.x || pointer.y != pointer_.y));
    // The old rows must be converted again to erase the arrow, the new ones to draw it.
    if (pointer_moved) changed = join(changed, join(pointer_rows(pointer_), pointer_rows(pointer)));
  }
  if (changed.empty()) return changed;

  for (int y = changed.first; y < changed.last; ++y) {
    size_t offset = static_cast<size_t>(y) * SCREEN_WIDTH;
    uint32_t* out = pixels_.data() + offset;
    for (int x = 0; x < SCREEN_WIDTH; ++x) out[x] = colours[source[offset + x] & 15];
  }
  // Rows of the pointer outside the range hold it already where it was.
  if (pointer.shown) draw_pointer(pointer.x, pointer.y, pixels_.data());
  // Outside the range the numbers are the same already.
  size_t first = static_cast<size_t>(changed.first) * SCREEN_WIDTH;
  size_t count = static_cast<size_t>(changed.last - changed.first) * SCREEN_WIDTH;
  std::memcpy(numbers_.data() + first, source + first, count);
  colours_ = colours;
  pointer_ = pointer;
  valid_ = true;
  return changed;
}

void draw_pointer(int x, int y, uint32_t* picture) {
  // At y = 478 only arrow rows 0 and 1 can be drawn; at x = -3 drawing starts with arrow column 3.
  int first_row = std::max(0, -y), last_row = std::min(POINTER_HEIGHT, SCREEN_HEIGHT - y);
  int first_col = std::max(0, -x), last_col = std::min(POINTER_WIDTH, SCREEN_WIDTH - x);
  for (int r = first_row; r < last_row; ++r) {
    uint32_t* row = picture + static_cast<size_t>(y + r) * SCREEN_WIDTH;
    std::string_view shape = POINTER_ARROW[r];
    for (int c = first_col; c < last_col; ++c) {
      if (shape[c] == 'X') row[x + c] = POINTER_OUTLINE_RGB;
      if (shape[c] == 'o') row[x + c] = POINTER_FILL_RGB;
    }
  }
}

}  // namespace pc
