/*
 * Converts between TGA file bytes and Picture, whose rows run top first, and writes a Picture as
 * PPM too. parse_tga checks the header and the lengths, has unpack_runs expand compressed pixel
 * data into a buffer, then copies the rows in top-first order. The two writers build a whole file
 * in a string and rely on pixels holding width * height * bytes_per_pixel bytes. Colour stays in
 * the file's blue, green, red order until ppm_bytes swaps it.
 */
#include "adapter/spread/tga_image.h"

#include <cstring>

namespace adapter {

namespace {

constexpr size_t HEADER_SIZE = 18;
constexpr uint8_t TRUE_COLOUR = 2;
constexpr uint8_t RUN_LENGTH_TRUE_COLOUR = 10;
constexpr uint8_t TOP_LEFT_ORIGIN = 0x20;
constexpr uint8_t RIGHT_TO_LEFT = 0x10;
constexpr uint8_t ALPHA_BITS = 0x0f;

// The cast to uint8_t keeps bytes from 0x80 up positive where char is signed. There is no bounds
// check: callers compare sizes first.
unsigned byte_at(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

// Low byte first: 0x40 then 0x01 gives 320.
unsigned word_at(std::string_view bytes, size_t at) {
  return byte_at(bytes, at) | byte_at(bytes, at + 1) << 8;
}

void put_word(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>(value >> 8 & 0xff);
}

// Run-length packets: a head byte, then one pixel repeated (head bit 7 set) or (head & 127)
// + 1 pixels as they are. Packets may run on from one row into the next.
bool unpack_runs(std::string_view packed, size_t pixel_size, std::string& out, size_t size,
                 std::string& error) {
  out.clear();
  out.reserve(size);
  size_t at = 0;
  while (out.size() < size) {
    if (at >= packed.size()) {
      error = "a run-length TGA file cut short: " + std::to_string(out.size()) + " of " +
              std::to_string(size) + " bytes of pixels";
      return false;
    }
    const unsigned head = byte_at(packed, at++);
    const size_t count = (head & 0x7f) + 1;
    // With 3-byte pixels, head 0x83 means 4 pixels from 3 stored bytes, and head 0x03 means 4
    // pixels from 12 stored bytes.
    const size_t stored = head & 0x80 ? pixel_size : count * pixel_size;
    // `at` is at most packed.size() here, so the subtraction can't wrap; the check also keeps both
    // substr calls below from coming up short.
    if (packed.size() - at < stored) {
      error = "a run-length TGA file cut short inside a packet";
      return false;
    }
    // Tested before anything is appended, so `out` never grows past `size` and the loop can only
    // end with exactly `size` bytes.
    if (count * pixel_size > size - out.size()) {
      error = "a run-length TGA file with more pixels than its size";
      return false;
    }
    if (head & 0x80)
      for (size_t i = 0; i < count; ++i) out.append(packed.substr(at, pixel_size));
    else
      out.append(packed.substr(at, stored));
    at += stored;
  }
  return true;
}

}  // namespace

bool parse_tga(std::string_view bytes, Picture& picture, std::string& error) {
  if (bytes.size() < HEADER_SIZE) {
    error = "not a TGA file: shorter than its header";
    return false;
  }
  const size_t id_length = byte_at(bytes, 0);
  const unsigned colour_map = byte_at(bytes, 1);
  const unsigned type = byte_at(bytes, 2);
  const unsigned width = word_at(bytes, 12);
  const unsigned height = word_at(bytes, 14);
  const unsigned bits = byte_at(bytes, 16);
  const unsigned descriptor = byte_at(bytes, 17);
  if ((type != TRUE_COLOUR && type != RUN_LENGTH_TRUE_COLOUR) || colour_map != 0 ||
      (bits != 24 && bits != 32)) {
    error = "not a true-colour 24 or 32-bit TGA file (type " + std::to_string(type) + ", " +
            std::to_string(bits) + " bits)";
    return false;
  }
  if (descriptor & RIGHT_TO_LEFT) {
    error = "a TGA file with right-to-left rows";
    return false;
  }
  const size_t row_size = size_t{width} * (bits / 8);
  const size_t data_size = row_size * height;
  // The id field lies between header and pixels. Its end is checked for both types, since substr
  // below throws when it starts past the end. The pixel length can be checked here only for
  // uncompressed data; unpack_runs checks the packets as it reads them.
  if (bytes.size() < HEADER_SIZE + id_length ||
      (type == TRUE_COLOUR && bytes.size() < HEADER_SIZE + id_length + data_size)) {
    error = "a TGA file cut short: " + std::to_string(bytes.size()) + " bytes for " +
            std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  std::string unpacked;
  if (type == RUN_LENGTH_TRUE_COLOUR &&
      !unpack_runs(bytes.substr(HEADER_SIZE + id_length), bits / 8, unpacked, data_size, error))
    return false;
  // The picture is first touched here, after every check, so a failed parse leaves the caller's
  // picture as it was.
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.bytes_per_pixel = static_cast<int>(bits / 8);
  picture.pixels.resize(data_size);
  const char* data = type == TRUE_COLOUR ? bytes.data() + HEADER_SIZE + id_length : unpacked.data();
  const bool top_first = descriptor & TOP_LEFT_ORIGIN;
  for (size_t row = 0; row < height; ++row) {
    // For a bottom-first file of 3 rows, picture row 0 comes from file row 2 and row 2 from file
    // row 0.
    const size_t from = top_first ? row : height - 1 - row;
    // With a width of 0 the vector is empty and must not be indexed.
    if (row_size > 0)
      std::memcpy(&picture.pixels[row * row_size], data + from * row_size, row_size);
  }
  return true;
}

std::string tga_bytes(const Picture& picture) {
  // Twelve zero bytes mean no id field and no colour map; the four fields appended after them
  // bring the header to its 18 bytes.
  std::string out(12, '\0');
  out[2] = static_cast<char>(TRUE_COLOUR);
  put_word(out, static_cast<unsigned>(picture.width));
  put_word(out, static_cast<unsigned>(picture.height));
  out += static_cast<char>(picture.bytes_per_pixel * 8);
  // The low four bits count the alpha bits: 0x28 for four bytes per pixel, 0x20 for three.
  out += static_cast<char>(TOP_LEFT_ORIGIN | (picture.bytes_per_pixel == 4 ? 8 & ALPHA_BITS : 0));
  out.append(reinterpret_cast<const char*>(picture.pixels.data()), picture.pixels.size());
  return out;
}

std::string ppm_bytes(const Picture& picture) {
  std::string out =
      "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
  const size_t pixels = size_t(picture.width) * size_t(picture.height);
  out.reserve(out.size() + pixels * 3);
  for (size_t at = 0; at < pixels; ++at) {
    // The step is bytes_per_pixel, so a fourth byte, alpha, is skipped.
    const uint8_t* pixel = &picture.pixels[at * size_t(picture.bytes_per_pixel)];
    out += static_cast<char>(pixel[2]);
    out += static_cast<char>(pixel[1]);
    out += static_cast<char>(pixel[0]);
  }
  return out;
}

}  // namespace adapter
