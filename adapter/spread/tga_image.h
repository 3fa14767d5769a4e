#pragma once
// True-colour pictures as POV-Ray 3.7 writes them with +ft (uncompressed) and +fc (run-length
// compressed): the strips of a spread render are read, put together and written out again as
// uncompressed TGA or PPM.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace adapter {

struct Picture {
  int width = 0;
  int height = 0;
  int bytes_per_pixel = 3;      // 3: blue, green, red; 4: and alpha
  std::vector<uint8_t> pixels;  // the top row first, each row left to right
  bool operator==(const Picture&) const = default;
};

// A TGA file of type 2 (uncompressed true colour) or 10 (the same run-length compressed), 24
// or 32 bits, either row order (the origin bit of the descriptor). False, with one line of
// reason, for anything else, a file cut short or runs beyond the picture's size.
bool parse_tga(std::string_view bytes, Picture& picture, std::string& error);

// The picture as a TGA file, top row first, as POV-Ray writes it.
std::string tga_bytes(const Picture& picture);
// The picture as a binary PPM (P6), without alpha.
std::string ppm_bytes(const Picture& picture);

}  // namespace adapter
