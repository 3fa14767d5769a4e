// The logo picture drawn into a button from a file on a DOS drive: where its pixels land,
// and that a missing, short or odd file draws only the rows it holds whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/button.h"
#include "shell/widgets/picture_file.h"
#include "tests/support/drive_c_config.h"
#include "tests/support/screen_region.h"
#include "tests/support/temp_drive.h"

namespace {

using namespace lmd;

constexpr uint8_t BACKGROUND = 6;
// 14 bytes of file header, 40 of information header and 16 palette entries of 4 bytes make 118.
// The pixels are 64 rows of 32 bytes, two pixels to a byte.
constexpr int HEADER_BYTES = 118;
constexpr int PIXEL_BYTES = 2048;

// Stores the low byte first, as BMP fields need: 2166 (0x0876) becomes 76 08 00 00. The four bytes
// must already exist in the string.
void put32(std::string& file, int at, uint32_t v) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(v >> (8 * i));
}

// A genuine 64x64 4-bit BMP: file header, information header, 16-entry palette, then the
// pixel rows bottom-up; `pixel(i)` gives pixel byte i.
std::string bmp(uint8_t (*pixel)(int)) {
  std::string file(HEADER_BYTES + PIXEL_BYTES, '\0');
  file[0] = 'B';
  file[1] = 'M';
  // By offset: 2 file size, 10 start of the pixels, 14 information header size, 18 and 22 width
  // and height, 26 planes, 28 bits per pixel, 34 pixel bytes, 46 colours used. The rest, palette
  // included, stays zero.
  put32(file, 2, HEADER_BYTES + PIXEL_BYTES);
  put32(file, 10, HEADER_BYTES);
  put32(file, 14, 40);
  put32(file, 18, 64);
  put32(file, 22, 64);
  file[26] = 1;
  file[28] = 4;
  put32(file, 34, PIXEL_BYTES);
  put32(file, 46, 16);
  for (int i = 0; i < PIXEL_BYTES; ++i) file[HEADER_BYTES + i] = static_cast<char>(pixel(i));
  return file;
}

// Neighbouring bytes and rows differ, so a shifted picture shows up: byte 0 is 0x0B and byte 32,
// the start of the next row, is 0xAB. The values repeat after 256 bytes, that is, every eight
// rows.
uint8_t pattern(int i) { return static_cast<uint8_t>(i * 37 + 11); }

std::string patterned() { return bmp(pattern); }

class ButtonPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_graphics_library();
    // The driver is registered before initgraph, which gets an empty path to look for driver files
    // in.
    registerbgidriver(EGAVGA_driver);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    ASSERT_EQ(lmd::chdir("\\WORK"), 0);
    clear();
  }

  void clear() {
    setfillstyle(SOLID_FILL, BACKGROUND);
    bar(0, 0, 639, 479);
  }
  // Opening truncates an older file of that name, and the temporary stream closes at the end of
  // the statement, so the bytes are written before a picture is drawn from them.
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(drive.work() / name, std::ios::binary) << bytes;
  }
  std::vector<uint8_t> screen() { return lmd_test::screen_pixels(scope->vga()); }
  // The background with the bottom `rows` rows of `file`'s picture drawn at (left, top).
  static std::vector<uint8_t> expected(const std::string& file, int rows, int left, int top) {
    std::vector<uint8_t> screen(pc::SCREEN_WIDTH * pc::SCREEN_HEIGHT, BACKGROUND);
    for (int row = 0; row < rows; ++row)
      for (int j = 0; j < 32; ++j) {
        // The cast comes before the shift because a plain char may be signed, and 0xAB would then
        // shift as a negative number.
        const auto byte = static_cast<uint8_t>(file[HEADER_BYTES + row * 32 + j]);
        // Row 0 of the file is the lowest on the screen. For a button at (520, 178) its first byte
        // lands at y = 178 + 2 + 63 = 243, x = 522 and 523.
        const int y = top + 2 + 63 - row, x = left + 2 + 2 * j;
        screen[y * pc::SCREEN_WIDTH + x] = byte >> 4;
        screen[y * pc::SCREEN_WIDTH + x + 1] = byte & 15;
      }
    return screen;
  }

  // Must stay ahead of scope, whose configuration is built from it; members are constructed in
  // this order and destroyed in reverse.
  lmd_test::TempDrive drive{"picture"};
  pc::MachineScope scope{lmd_test::drive_c_config(drive)};
};

TEST_F(ButtonPictureTest, FirstPixelByteIsTheBottomLeftPair) {
  std::string file = patterned();
  // Two different halves, 4 and 15, show which pixel each comes from.
  file[HEADER_BYTES] = 0x4F;
  write("BILD.BMP", file);
  Button logo(nullptr, 520, 178, 588, 246, "", 0, PLACE_CENTER, 0, LIGHTGRAY, BLACK);
  // The button itself is not drawn first, so the pixels around the picture must still be
  // background.
  logo.draw_picture("BILD.BMP");
  EXPECT_EQ(scope->vga().pixel(522, 243), 4) << "(x1 + 2, y1 + 65): the high four bits";
  EXPECT_EQ(scope->vga().pixel(523, 243), 15) << "the low four bits, one to the right";
  EXPECT_TRUE(screen() == expected(file, 64, 520, 178)) << "the whole picture, bottom-up";
}

TEST_F(ButtonPictureTest, DrawsOnlyTheRowsTheFileHoldsWhole) {
  std::string wrong_depth = patterned();
  wrong_depth[28] = 8;
  std::string huge_sizes = patterned();
  put32(huge_sizes, 2, 0xFFFFFFFF);
  put32(huge_sizes, 18, 0x7FFFFFFF);
  // Read as signed 32-bit numbers, this height is the most negative value and the width above it
  // the largest.
  put32(huge_sizes, 22, 0x80000000);
  put32(huge_sizes, 34, 0xFFFFFFFF);
  put32(huge_sizes, 46, 0xFFFFFFFF);
  std::string offset_past_the_end = patterned();
  put32(offset_past_the_end, 10, 0xFFFFFFF0);
  std::string not_a_bmp(HEADER_BYTES + PIXEL_BYTES, '\xA5');
  struct Case {
    const char* name;
    std::string bytes;
    int rows;
  };
  const std::string full = patterned();
  // The rows are the whole 32-byte groups after the header: 48 bytes give 1, and 2047 give 63 with
  // 31 bytes left over.
  const Case cases[] = {
      {"empty", "", 0},
      {"cut inside the headers", full.substr(0, 50), 0},
      {"headers only", full.substr(0, HEADER_BYTES), 0},
      {"half a row", full.substr(0, HEADER_BYTES + 16), 0},
      {"a row and a half", full.substr(0, HEADER_BYTES + 48), 1},
      {"one byte short", full.substr(0, HEADER_BYTES + PIXEL_BYTES - 1), 63},
      {"complete", full, 64},
      {"with more after the pixels", full + std::string(700, '\x77'), 64},
      // The headers are never read: the pixels are always the 2048 bytes after them.
      {"an 8-bit depth in the header", wrong_depth, 64},
      {"huge sizes in the header", huge_sizes, 64},
      {"a pixel offset past the end", offset_past_the_end, 64},
      {"no BMP at all", not_a_bmp, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, rows from the case before would remain on the screen.
    clear();
    write("BILD.BMP", c.bytes);
    Button logo(nullptr, 100, 50, 168, 118, "", 0, PLACE_CENTER, 0, LIGHTGRAY, BLACK);
    logo.draw_picture("BILD.BMP");
    std::string padded = c.bytes;
    // Brings each file to one full picture for expected, which reads only the first c.rows rows,
    // so the zero padding is not compared as pixels.
    padded.resize(HEADER_BYTES + PIXEL_BYTES, '\0');
    EXPECT_TRUE(screen() == expected(padded, c.rows, 100, 50));
  }
}

TEST_F(ButtonPictureTest, AFileThatCannotBeOpenedDrawsNothing) {
  // A directory with a picture's name exists on the drive but holds no bytes to read as a file.
  std::filesystem::create_directories(drive.work() / "DIR.BMP");
  const char* names[] = {"BILD.BMP", "DIR.BMP", "Q:\\BILD.BMP", "\\NOWHERE\\BILD.BMP", "", nullptr};
  Button logo(nullptr, 100, 50, 168, 118, "", 0, PLACE_CENTER, 0, LIGHTGRAY, BLACK);
  for (const char* name : names) {
    // The screen is not cleared between names, so a stray pixel from one would fail the later ones
    // too.
    logo.draw_picture(name);
    EXPECT_TRUE(screen() == std::vector<uint8_t>(screen().size(), BACKGROUND))
        << (name ? name : "(null)");
  }
}

TEST_F(ButtonPictureTest, ReadsByDosPathAndLeavesThePointerAlone) {
  std::filesystem::create_directories(drive.root() / "LOGO");
  const std::string file = patterned();
  std::ofstream(drive.root() / "LOGO" / "Bild.bmp", std::ios::binary) << file;
  install_input();
  // Counted after install_input, so that only calls made during the drawing can change the
  // numbers.
  const uint32_t shows = scope->mouse().calls(1), hides = scope->mouse().calls(2);
  Button logo(nullptr, 0, 410, 68, 478, "", 0, PLACE_CENTER, 0, LIGHTGRAY, BLACK);
  logo.draw_picture("C:\\LOGO\\BILD.BMP");
  EXPECT_TRUE(screen() == expected(file, 64, 0, 410));
  EXPECT_EQ(scope->mouse().calls(1), shows);
  EXPECT_EQ(scope->mouse().calls(2), hides);
  remove_input();
}

TEST(PictureFileTest, ReadsFromTheCurrentPositionOfAnyStream) {
  const std::string file = patterned();
  // The stream reads the string's own memory, so file must outlive it; "rb" means nothing is
  // written through the cast pointer.
  std::FILE* stream = fmemopen(const_cast<char*>(file.data()), file.size(), "rb");
  ASSERT_NE(stream, nullptr);
  const PictureRows picture = read_picture(stream);
  std::fclose(stream);
  EXPECT_EQ(picture.rows, PICTURE_SIZE);
  // The stream starts at byte 0, yet the result starts at byte 118: read_picture passes over the
  // headers itself.
  EXPECT_EQ(std::string(picture.bytes.begin(), picture.bytes.end()), file.substr(HEADER_BYTES));
}

}  // namespace
