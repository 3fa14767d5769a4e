/*
 * Tells a whole frame from one cut short, whether it is in memory, in a file or at the front of a
 * longer stream. whole_frame is the judge: the file check reads the bytes and asks it, while
 * whole_frame_length works out where the first picture should end and asks it about that stretch
 * alone.
 */
#include "adapter/animation/frame_file.h"

#include <cctype>

#include "adapter/spread/tga_image.h"
#include "pc/files/host_file.h"

namespace adapter {

namespace {

// The length is given because the footer ends in a NUL, which a view made from the literal alone
// would leave out.
constexpr std::string_view TGA_FOOTER = std::string_view("TRUEVISION-XFILE.\0", 18);

// Reads a header number of a PPM, after blanks and # comments.
bool ppm_number(std::string_view bytes, size_t& at, long& value) {
  for (;;) {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    if (at < bytes.size() && bytes[at] == '#') {
      while (at < bytes.size() && bytes[at] != '\n') ++at;
      continue;
    }
    break;
  }
  size_t begin = at;
  value = 0;
  // Nine digits at most, so the value fits any long.
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && at - begin < 9)
    value = value * 10 + (bytes[at++] - '0');
  return at > begin;
}

bool whole_ppm(std::string_view bytes, int width, int height) {
  if (bytes.substr(0, 2) != "P6") return false;
  size_t at = 2;
  long w = 0, h = 0, most = 0;
  if (!ppm_number(bytes, at, w) || !ppm_number(bytes, at, h) || !ppm_number(bytes, at, most))
    return false;
  if (w != width || h != height || most <= 0 || most > 65535 || at >= bytes.size()) return false;
  const size_t pixel_bytes = most > 255 ? 6 : 3;
  // One blank stands between the header and the pixels, hence at + 1. A 320 by 240 picture with a
  // largest value of 255 needs exactly 230400 bytes after it; above 255 each sample takes two
  // bytes.
  return bytes.size() - (at + 1) == static_cast<size_t>(w) * static_cast<size_t>(h) * pixel_bytes;
}

}  // namespace

bool whole_frame(std::string_view bytes, FrameFormat format, int width, int height) {
  if (format == FrameFormat::ppm) return whole_ppm(bytes, width, height);
  if (bytes.size() < TGA_FOOTER.size() ||
      bytes.substr(bytes.size() - TGA_FOOTER.size()) != TGA_FOOTER)
    return false;
  Picture picture;
  std::string error;
  return parse_tga(bytes, picture, error) && picture.width == width && picture.height == height;
}

size_t whole_frame_length(std::string_view bytes, FrameFormat format, int width, int height) {
  size_t length = 0;
  if (format == FrameFormat::tga) {
    // The first footer ends the first frame; a search from the back would take in the frames after
    // it.
    const size_t footer = bytes.find(TGA_FOOTER);
    if (footer == std::string_view::npos) return 0;
    length = footer + TGA_FOOTER.size();
  } else {
    size_t at = 2;
    long w = 0, h = 0, most = 0;
    if (bytes.substr(0, 2) != "P6" || !ppm_number(bytes, at, w) || !ppm_number(bytes, at, h) ||
        !ppm_number(bytes, at, most) || most <= 0 || most > 65535 || w <= 0 || h <= 0)
      return 0;
    length = at + 1 + static_cast<size_t>(w) * static_cast<size_t>(h) * (most > 255 ? 6 : 3);
  }
  return length <= bytes.size() && whole_frame(bytes.substr(0, length), format, width, height)
             ? length
             : 0;
}

bool whole_frame_file(const std::string& path, FrameFormat format, int width, int height) {
  std::string bytes, error;
  return pc::read_host_file(path, bytes, error) && whole_frame(bytes, format, width, height);
}

}  // namespace adapter
