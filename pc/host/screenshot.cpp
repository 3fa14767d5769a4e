/*
 * Writes the framebuffer to a PNG file through libpng and turns a failure into a message for the
 * caller. The file is opened first, then a writer owning libpng's structures lives just long
 * enough for the encoding, and the file is closed last, because buffered bytes can still fail to
 * reach the disk. Errors inside libpng come back by a long jump into write_png, which then returns
 * false.
 */
#include "pc/host/screenshot.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace pc {

namespace {

constexpr int COLOURS = 16;

// libpng reports failures here; the handler keeps the message and jumps back.
struct PngErrors {
  char message[200] = "";
};

// libpng requires that its error handler never returns. The text is cut to 199 characters to fit
// the buffer.
void on_png_error(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  std::snprintf(errors->message, sizeof errors->message, "%s", message);
  png_longjmp(png, 1);
}

// Without a handler of its own, libpng would print warnings to standard error.
void on_png_warning(png_structp, png_const_charp) {}

class PngWriter {
 public:
  explicit PngWriter(PngErrors& errors)
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {}
  ~PngWriter() { png_destroy_write_struct(&png_, info_ ? &info_ : nullptr); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  bool ready() const { return png_ && info_; }
  png_structp png() { return png_; }
  png_infop info() { return info_; }

 private:
  // Must stay declared before info_, whose initializer uses it.
  png_structp png_;
  png_infop info_;
};

class OutputFile {
 public:
  explicit OutputFile(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
  ~OutputFile() {
    if (file_) std::fclose(file_);
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* get() { return file_; }
  // False when the last buffered bytes could not be written.
  bool close() {
    // Clearing the member first keeps the destructor from closing the file twice. The file must be
    // open when this is called.
    std::FILE* file = file_;
    file_ = nullptr;
    return std::fclose(file) == 0;
  }

 private:
  std::FILE* file_;
};

// Everything libpng can jump out of happens in here, where no object needs destroying.
bool write_png(PngWriter& writer, std::FILE* file, const Vga& vga) {
  png_structp png = writer.png();
  png_infop info = writer.info();
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, SCREEN_WIDTH, SCREEN_HEIGHT, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[COLOURS];
  std::array<uint32_t, COLOURS> shown = vga.shown_colours();
  for (int i = 0; i < COLOURS; ++i) {
    // The casts keep the low 8 bits: 0x00AA5500 gives red 0xAA, green 0x55 and blue 0.
    palette[i].red = static_cast<png_byte>(shown[i] >> 16);
    palette[i].green = static_cast<png_byte>(shown[i] >> 8);
    palette[i].blue = static_cast<png_byte>(shown[i]);
  }
  png_set_PLTE(png, info, palette, COLOURS);
  png_write_info(png, info);
  // The rows go out as stored, without the pointer, which a display draws only into its own
  // picture.
  for (int y = 0; y < SCREEN_HEIGHT; ++y) png_write_row(png, vga.pixels() + y * SCREEN_WIDTH);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool write_screenshot(const Vga& vga, const std::string& path, std::string& error) {
  // Opening empties an existing file at this path, so a later failure loses its old content too.
  OutputFile file(path);
  if (!file.get()) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  PngErrors errors;
  bool written = false;
  {
    PngWriter writer(errors);
    if (writer.ready())
      written = write_png(writer, file.get(), vga);
    else
      std::snprintf(errors.message, sizeof errors.message, "libpng could not start");
  }
  if (written) {
    if (file.close()) return true;
    std::snprintf(errors.message, sizeof errors.message, "%s", std::strerror(errno));
  }
  error = "cannot write " + path + ": " + errors.message;
  // After a libpng failure the file is still open here, and its destructor closes it on return.
  std::remove(path.c_str());
  return false;
}

}  // namespace pc
