// Writes the shell's logo, a 64x64 16-colour BMP, to the path given: a raytraced ball on
// a checkered floor, dithered to the colours the shell shows.
#include <cstdio>
#include <vector>

#include "bmp_file.h"
#include "dither.h"
#include "scene.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.BMP\n", argv[0]);
    return 2;
  }
  constexpr int SIZE = 64;
  // Green, magenta and brown only add speckles to a red ball under a blue sky.
  constexpr uint16_t COLOURS = 0xFFFF & ~(1 << 2 | 1 << 5 | 1 << 6 | 1 << 10 | 1 << 13);
  std::vector<uint8_t> pixels(SIZE * SIZE);
  for (int y = 0; y < SIZE; ++y)
    for (int x = 0; x < SIZE; ++x)
      pixels[y * SIZE + x] =
          bmpgen::dither(bmpgen::render_pixel(x, y, SIZE), x, y, bmpgen::SHELL_PALETTE, COLOURS);
  const std::string file = bmpgen::bmp_4bit(SIZE, SIZE, pixels, bmpgen::SHELL_PALETTE);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
