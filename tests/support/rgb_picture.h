#pragma once
// Test helper: a picture the X server took (ImageMagick's import), read back as RGB, and
// where the mouse driver's arrow shows on it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lmd_test {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // A colour no pixel has for a place outside the picture.
  uint32_t pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
};

// False with a message when the file is missing or no PNG.
bool read_rgb_png(const std::filesystem::path& path, RgbImage& image, std::string& error);

// The arrow's colour at (x, y) when its hot spot is at (hot_x, hot_y); none if transparent.
std::optional<uint32_t> arrow_at(int x, int y, int hot_x, int hot_y);

}  // namespace lmd_test
