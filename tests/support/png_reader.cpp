/*
 * Decodes a PNG through libpng into one palette index per pixel. The header is read first, so that
 * the format check can reject the image before the pixel buffer is sized and the rows are written.
 * A libpng error jumps back into whichever helper is running, which returns false, and the message
 * kept in ReadErrors goes to the caller.
 */
#include "tests/support/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace lmd_test {

namespace {

struct ReadErrors {
  char message[200] = "";
};

// Must not return, as libpng cannot go on after an error; text past 199 characters is cut.
void on_error(png_structp png, png_const_charp message) {
  auto* errors = static_cast<ReadErrors*>(png_get_error_ptr(png));
  std::snprintf(errors->message, sizeof errors->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Owns libpng's read structures and the file.
struct Reader {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~Reader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) std::fclose(file);
  }
};

// The first pass learns the size; the caller then sizes `out` and calls read_rows.
bool read_header(Reader& r, IndexedPng& out) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_init_io(r.png, r.file);
  png_read_info(r.png, r.info);
  out.width = static_cast<int>(png_get_image_width(r.png, r.info));
  out.height = static_cast<int>(png_get_image_height(r.png, r.info));
  out.bit_depth = png_get_bit_depth(r.png, r.info);
  out.color_type = png_get_color_type(r.png, r.info);
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(r.png, r.info, &colours, &count)) {
    // Red 0x12, green 0x34, blue 0x56 pack to 0x123456.
    for (int i = 0; i < count; ++i)
      out.palette.push_back(static_cast<uint32_t>(colours[i].red) << 16 |
                            static_cast<uint32_t>(colours[i].green) << 8 | colours[i].blue);
  }
  return true;
}

bool read_rows(Reader& r, uint8_t* pixels, int width, int height) {
  // Set again here because the jump point of read_header died with its frame.
  if (setjmp(png_jmpbuf(r.png))) return false;
  for (int y = 0; y < height; ++y)
    png_read_row(r.png, pixels + static_cast<size_t>(y) * width, nullptr);
  png_read_end(r.png, nullptr);
  return true;
}

}  // namespace

bool read_indexed_png(const std::string& path, IndexedPng& png, std::string& error) {
  png = IndexedPng{};
  // Declared before the Reader so that it outlives the libpng structure pointing to it.
  ReadErrors errors;
  Reader r;
  r.file = std::fopen(path.c_str(), "rb");
  if (!r.file) {
    error = "cannot open " + path;
    return false;
  }
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, on_error, on_warning);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.png || !r.info || !read_header(r, png)) {
    error = path + ": " + errors.message;
    return false;
  }
  // read_rows relies on this: at one byte per pixel, a row of a 3x2 image fills 3 of the 6 bytes,
  // while RGB would need 9.
  if (png.color_type != PNG_COLOR_TYPE_PALETTE || png.bit_depth != 8) {
    error = path + ": not an 8-bit palette image";
    return false;
  }
  png.indices.resize(static_cast<size_t>(png.width) * png.height);
  if (!read_rows(r, png.indices.data(), png.width, png.height)) {
    error = path + ": " + errors.message;
    return false;
  }
  return true;
}

}  // namespace lmd_test
