// Makes one menu icon: the logo BMP scaled to SIZE x SIZE and written as an RGB PNG.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/icongen/bmp_picture.h"
#include "tools/icongen/icon_scale.h"

namespace {

constexpr int MAX_ICON = 1024;

int fail(const std::string& what) {
  std::fprintf(stderr, "icongen: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  // With a wrong argument count end stays null, so the argc test below must come before *end. An
  // empty SIZE parses as 0 and an overflowing one as LONG_MAX, and the range test rejects both.
  const long side = argc == 4 ? std::strtol(argv[2], &end, 10) : 0;
  if (argc != 4 || *end != '\0' || side < 1 || side > MAX_ICON) {
    std::fprintf(stderr, "usage: icongen LOGO.BMP SIZE ICON.PNG (SIZE 1..%d)\n", MAX_ICON);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return fail(std::string("cannot read ") + argv[1]);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  icongen::RgbPicture logo;
  std::string error;
  if (!icongen::read_bmp_4bit(bytes.str(), logo, error)) return fail(argv[1] + (": " + error));

  const icongen::RgbPicture icon = icongen::scale_to_square(logo, static_cast<int>(side));
  // Zeroing also clears the opaque pointer, which libpng requires to be null here.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(icon.width);
  image.height = static_cast<png_uint_32>(icon.height);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 means tightly packed rows, which is how the scaler lays out rgb.
  if (!png_image_write_to_file(&image, argv[3], 0, icon.rgb.data(), 0, nullptr)) {
    // A failed run leaves no partial icon behind, but an earlier file at that path goes too.
    std::remove(argv[3]);
    return fail(std::string("cannot write ") + argv[3] + ": " + image.message);
  }
  return 0;
}
