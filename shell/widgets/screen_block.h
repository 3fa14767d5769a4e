#pragma once
// The screen under a rectangle, kept in one far-heap block for a dialog's save-under.
// The graphics library's images hold at most 64 KB, so an area whose image would not
// fit one is kept as bands of whole rows, one image each. The block records where it
// was taken, so putting it back needs nothing but the block.
#include <cstdint>

namespace lmd {

// A block for the on-screen part of the rectangle (corners included, either order); null
// when the far heap cannot hold it.
void* new_screen_block(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Copies the screen area into the block.
void get_screen_block(void* block);
// Puts the area back where it was taken, with COPY_PUT.
void put_screen_block(const void* block);
// Null does nothing.
void free_screen_block(void* block);

}  // namespace lmd
