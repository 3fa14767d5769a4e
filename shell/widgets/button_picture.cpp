#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/button.h"
#include "shell/widgets/picture_file.h"

namespace lmd {

// A file that is missing or ends early draws only the rows it holds whole, from the
// bottom up, and leaves the rest of the button as it was: half a byte or half a row of a
// cut-off file would be a guess.
void Button::draw_picture(const char* file_name) {
  std::FILE* file = fopen(file_name, "rb");
  if (!file) return;
  const PictureRows picture = read_picture(file);
  std::fclose(file);
  const int left = x1 + 2;
  const int bottom = y1 + 2 + PICTURE_SIZE - 1;
  for (int row = 0; row < picture.rows; ++row) {
    const uint8_t* bytes = &picture.bytes[row * PICTURE_ROW_BYTES];
    for (int j = 0; j < PICTURE_ROW_BYTES; ++j) {
      putpixel(left + 2 * j, bottom - row, bytes[j] >> 4);
      putpixel(left + 2 * j + 1, bottom - row, bytes[j] & 0x0F);
    }
  }
}

}  // namespace lmd
