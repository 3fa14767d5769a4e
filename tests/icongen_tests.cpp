// tools/icongen, the program that makes the menu icons from the logo: a small 16-colour
// BMP of known quadrants scaled up, down and to its own size, stored bottom-up and
// top-down; files it must refuse; the sizes it must refuse.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

using Rgb = std::array<int, 3>;
// Runs the built icongen program as a child process on BMP files made byte by byte, and checks its
// exit code, its error text and the pixels of its PNG. quadrant_bmp builds a well-formed logo, and
// the refusal cases change one header field of it through put_u16 or put_u32, or cut it short. The
// fixture writes the bytes to a temporary drive and starts the program there. read_icon then
// decodes the PNG with libpng into an Icon, whose pixels are compared at chosen points.
constexpr Rgb BLACK{0, 0, 0}, RED{255, 0, 0}, WHITE{255, 255, 255};

// Stores the low byte first, as BMP fields are: 24 becomes 18 00. It overwrites in place and never
// grows the string, so both bytes must already exist.
void put_u16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

// The same low byte first order over four bytes: 100000 is 0x000186A0 and is stored as A0 86 01
// 00.
void put_u32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// A 4x4 16-colour BMP, rows given from the top as colour numbers 0 black, 1 red, 2 white:
// red top left, white top right, a black and white checker bottom left, black bottom right.
std::string quadrant_bmp(bool top_down) {
  constexpr std::array<std::array<int, 4>, 4> ROWS = {{
      {1, 1, 2, 2},
      {1, 1, 2, 2},
      {0, 2, 0, 0},
      {2, 0, 0, 0},
  }};
  // The palette starts at 54, after the two headers, and the pixels at 54 + 64 = 118. Four pixels
  // of 4 bits fill 2 bytes, but BMP rows are padded to a multiple of 4, so the file is 118 + 16 =
  // 134 bytes long.
  constexpr size_t PALETTE = 14 + 40, PIXELS = PALETTE + 16 * 4, ROW_BYTES = 4;
  std::string bytes(PIXELS + 4 * ROW_BYTES, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  // Fields not written here keep the zero the string was filled with, among them the compression
  // at offset 30, where zero means uncompressed.
  put_u32(bytes, 2, static_cast<uint32_t>(bytes.size()));
  put_u32(bytes, 10, PIXELS);
  put_u32(bytes, 14, 40);
  put_u32(bytes, 18, 4);
  // A negative height marks rows stored from the top. As an unsigned value -4 is 0xFFFFFFFC, which
  // put_u32 writes as FC FF FF FF.
  put_u32(bytes, 22, top_down ? static_cast<uint32_t>(-4) : 4);
  put_u16(bytes, 26, 1);
  put_u16(bytes, 28, 4);
  // Only three of the 16 palette entries get a colour; the rest stay zero, and no pixel uses them.
  const Rgb colours[] = {BLACK, RED, WHITE};
  for (int i = 0; i < 3; ++i)  // blue, green, red, unused
    for (int c = 0; c < 3; ++c) bytes[PALETTE + i * 4 + c] = static_cast<char>(colours[i][2 - c]);
  for (int y = 0; y < 4; ++y) {
    // Stored bottom-up, the top row comes last: y = 0 goes to 118 + 4 * 3 = 130.
    const size_t row = PIXELS + ROW_BYTES * (top_down ? y : 3 - y);
    // Two pixels share a byte, the left one in the high half: the top row 1, 1, 2, 2 becomes 0x11
    // 0x22.
    bytes[row] = static_cast<char>(ROWS[y][0] << 4 | ROWS[y][1]);
    bytes[row + 1] = static_cast<char>(ROWS[y][2] << 4 | ROWS[y][3]);
  }
  return bytes;
}

// A decoded square picture: three bytes a pixel, the top row first and no padding between rows. In
// a picture of side 4, at(1, 2) reads from byte (2 * 4 + 1) * 3 = 27. Coordinates are not checked
// and must lie within the side.
struct Icon {
  int side = 0;
  std::vector<uint8_t> rgb;
  Rgb at(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * side + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

// Returns false for a file libpng cannot read and for a picture that is not square, since Icon
// keeps a single side.
bool read_icon(const fs::path& path, Icon& icon) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Has to be set between the two libpng calls: it selects the conversion to three bytes a pixel,
  // and PNG_IMAGE_SIZE below depends on it.
  image.format = PNG_FORMAT_RGB;
  if (image.width != image.height) {
    // Finishing the read would release libpng's state; leaving before that means it has to be
    // freed here.
    png_image_free(&image);
    return false;
  }
  icon.side = static_cast<int>(image.width);
  icon.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, icon.rgb.data(), 0, nullptr) != 0;
}

class IcongenTest : public ::testing::Test {
 protected:
  // The size is passed on as text, so that tests can also hand over what is not a number. The call
  // returns after the program has ended, when its files can be looked at.
  lmd_test::ChildOutcome make_icon(const fs::path& logo, const std::string& size,
                                   const fs::path& out) {
    lmd_test::ChildOptions options;
    options.argv = {lmd_test::built_program("tools/icongen/icongen"), logo.string(), size,
                    out.string()};
    options.output = drive.root() / "icongen.out";
    return lmd_test::ChildProcess(options).wait();
  }

  fs::path write_logo(const std::string& bytes) {
    const fs::path logo = drive.root() / "LOGO.BMP";
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the program starts. A later call replaces the earlier logo.
    std::ofstream(logo, std::ios::binary) << bytes;
    return logo;
  }

  lmd_test::TempDrive drive{"icongen"};
};

TEST_F(IcongenTest, TheLogoIsScaledByAreaWithItsTopRowOnTop) {
  struct Probe {
    int x, y;
    Rgb colour;
  };
  struct Case {
    int side;
    std::vector<Probe> probes;
  };
  // Half of 255 is 127.5, which is expected to round up to 128.
  const Rgb GREY{128, 128, 128};  // black and white, half each
  // At side 8 each source pixel covers 2 by 2 icon pixels, so (2, 4) shows source pixel (1, 2),
  // which is white. At side 1 red is 10 * 255 / 16 = 159.4 and green 6 * 255 / 16 = 95.6, giving
  // 159 and 96 when rounded to the nearest.
  const Case cases[] = {
      {4, {{0, 0, RED}, {3, 0, WHITE}, {1, 2, WHITE}, {0, 3, WHITE}, {1, 3, BLACK}, {3, 3, BLACK}}},
      {8,
       {{0, 0, RED},
        {3, 3, RED},
        {4, 0, WHITE},
        {0, 4, BLACK},
        {2, 4, WHITE},
        {3, 5, WHITE},
        {0, 6, WHITE},
        {2, 6, BLACK},
        {7, 7, BLACK}}},
      {2, {{0, 0, RED}, {1, 0, WHITE}, {0, 1, GREY}, {1, 1, BLACK}}},
      {1, {{0, 0, {159, 96, 96}}}},  // (4 red + 6 white + 6 black) / 16 pixels
  };
  // Both storage orders must give the same icons. Rows read the wrong way round would put the
  // checker where the red quadrant belongs.
  for (bool top_down : {false, true}) {
    const fs::path logo = write_logo(quadrant_bmp(top_down));
    for (const Case& c : cases) {
      SCOPED_TRACE((top_down ? "top-down, " : "bottom-up, ") + std::to_string(c.side));
      const fs::path out = drive.root() / ("icon" + std::to_string(c.side) + ".png");
      lmd_test::ChildOutcome made = make_icon(logo, std::to_string(c.side), out);
      // The second pass writes to the names of the first, whose icons are still there, so the exit
      // code is checked before the picture is read.
      ASSERT_TRUE(made.exited(0)) << made;
      Icon icon;
      ASSERT_TRUE(read_icon(out, icon));
      ASSERT_EQ(icon.side, c.side);
      for (const Probe& probe : c.probes)
        EXPECT_EQ(icon.at(probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
    }
  }
}

TEST_F(IcongenTest, WhatIsNotASixteenColourBmpIsRefusedInOneLineAndNoIconIsLeft) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // Each variant changes one field of a good file, so that only this field can be the reason for
  // the refusal.
  std::string true_colour = quadrant_bmp(false);
  put_u16(true_colour, 28, 24);
  std::string compressed = quadrant_bmp(false);
  put_u32(compressed, 30, 2);
  std::string too_wide = quadrant_bmp(false);
  // The file is also far too short for such a width, yet the size is the reason expected, so the
  // range has to be checked before the length.
  put_u32(too_wide, 18, 100000);
  std::string pixels_past_end = quadrant_bmp(false);
  // The offset becomes 132 of 134, which leaves 2 bytes where 16 are needed.
  put_u32(pixels_past_end, 10, static_cast<uint32_t>(pixels_past_end.size() - 2));
  const std::string whole = quadrant_bmp(false);
  // Thirty bytes begin with BM but end inside the headers, so they do not count as a BMP. Cutting
  // 3 bytes off the end takes two of padding and one that holds pixels of the top row.
  const Case cases[] = {
      {"a PNG", "\x89PNG\r\n\x1a\n" + std::string(60, '\0'), "not a BMP file"},
      {"the header alone", whole.substr(0, 30), "not a BMP file"},
      {"24 bits a pixel", true_colour, "not an uncompressed 16-colour BMP"},
      {"run-length coded", compressed, "not an uncompressed 16-colour BMP"},
      {"100000 pixels wide", too_wide, "the BMP's size is out of range"},
      {"rows cut off", whole.substr(0, whole.size() - 3), "the BMP file is cut short"},
      {"pixels said to start near the end", pixels_past_end, "the BMP file is cut short"},
  };
  const fs::path out = drive.root() / "icon.png";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path logo = write_logo(c.bytes);
    lmd_test::ChildOutcome refused = make_icon(logo, "48", out);
    EXPECT_TRUE(refused.exited(1)) << refused;
    // Comparing the whole text also proves that nothing else was printed to the error output.
    EXPECT_EQ(refused.error_output, "icongen: " + logo.string() + ": " + c.reason + "\n");
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(IcongenTest, ABadSizeIsAUsageErrorAndAMissingLogoOrFolderOneLine) {
  const fs::path logo = write_logo(quadrant_bmp(false));
  const fs::path out = drive.root() / "icon.png";
  // Below the range, above it, a number with letters after it, an empty argument and no number at
  // all; "48px" must not pass as 48.
  for (const char* size : {"0", "-4", "1025", "48px", "", "x"}) {
    SCOPED_TRACE(size);
    lmd_test::ChildOutcome refused = make_icon(logo, size, out);
    EXPECT_TRUE(refused.exited(2)) << refused;
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves open
    // what follows the usage line.
    EXPECT_EQ(refused.error_output.rfind("usage: icongen LOGO.BMP SIZE ICON.PNG", 0), 0u);
    EXPECT_FALSE(fs::exists(out));
  }
  lmd_test::ChildOutcome missing = make_icon(drive.root() / "NONE.BMP", "48", out);
  EXPECT_TRUE(missing.exited(1)) << missing;
  EXPECT_EQ(missing.error_output,
            "icongen: cannot read " + (drive.root() / "NONE.BMP").string() + "\n");
  // The folder "no" was never made, and the program is expected to report that, not to create it.
  lmd_test::ChildOutcome unwritable = make_icon(logo, "48", drive.root() / "no" / "icon.png");
  EXPECT_TRUE(unwritable.exited(1)) << unwritable;
  EXPECT_EQ(unwritable.error_output.rfind(
                "icongen: cannot write " + (drive.root() / "no" / "icon.png").string() + ": ", 0),
            0u)
      << unwritable.error_output;
  // The end of the message is not pinned above, so counting line ends is what shows that it stays
  // on one line.
  EXPECT_EQ(std::count(unwritable.error_output.begin(), unwritable.error_output.end(), '\n'), 1);
}

}  // namespace
