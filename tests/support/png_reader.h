#pragma once
// Test helper: reads an indexed-colour PNG back, its pixel indices and its palette.
#include <cstdint>
#include <string>
#include <vector>

namespace lmd_test {

struct IndexedPng {
  int width = 0, height = 0;
  int bit_depth = 0, color_type = 0;
  std::vector<uint8_t> indices;   // row by row
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  uint8_t index(int x, int y) const { return indices[static_cast<size_t>(y) * width + x]; }
};

// False with a message when the file is missing or not an 8-bit palette PNG.
bool read_indexed_png(const std::string& path, IndexedPng& png, std::string& error);

}  // namespace lmd_test
