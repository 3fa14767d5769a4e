// The shipped logo assets/BILD.BMP: a genuine 64x64 16-colour BMP in the shell's colours,
// exactly what tools/bmpgen makes, and a picture rather than a blank.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"

namespace {

// Checks the committed logo byte by byte, then the program that makes it. Three tests load the
// file and read it by fixed offsets: 14 + 40 header bytes, 64 palette bytes, then 2048 pixel bytes
// from 118. The last test runs bmpgen as a child process and compares its output with the same
// file, so a change to the picture on one side alone fails.
const std::filesystem::path LOGO = std::filesystem::path(LMD_SOURCE_DIR) / "assets" / "BILD.BMP";
const std::filesystem::path BMPGEN =
    std::filesystem::path(LMD_BINARY_DIR) / "tools" / "bmpgen" / "bmpgen";

// Builds the value from the top byte down, so the host's byte order plays no part: 76 08 00 00
// gives 0x876, which is 2166. The cast stops bytes from 0x80 up being sign-extended where char is
// signed. Tests assert the file size first, as at + 3 must lie inside the file.
uint32_t le32(const std::string& file, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(file[at + i]);
  return v;
}

uint16_t le16(const std::string& file, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1])
                                                                    << 8);
}

TEST(LogoTest, IsAGenuineSixteenColourBmp) {
  const std::string file = lmd_test::read_bytes(LOGO);
  ASSERT_EQ(file.size(), 118u + 2048u);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(le32(file, 2), file.size()) << "file size";
  EXPECT_EQ(le32(file, 10), 118u) << "pixel data offset";
  EXPECT_EQ(le32(file, 14), 40u) << "information header size";
  EXPECT_EQ(le32(file, 18), 64u) << "width";
  EXPECT_EQ(le32(file, 22), 64u) << "height, positive: bottom-up";
  EXPECT_EQ(le16(file, 26), 1) << "planes";
  EXPECT_EQ(le16(file, 28), 4) << "bits per pixel";
  EXPECT_EQ(le32(file, 30), 0u) << "no compression";
  EXPECT_EQ(le32(file, 34), 2048u) << "image size";
  EXPECT_EQ(le32(file, 46), 16u) << "colours used";
}

TEST(LogoTest, PaletteIsTheShellsColours) {
  // Blue, green, red of each entry: the VGA defaults, with entries 7, 8 and 15 the
  // softened greys 38, 36 and 52 of 63.
  struct Rgb6 {
    int r, g, b;
  };
  const Rgb6 shell[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                          {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {38, 38, 38},
                          {36, 36, 36}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                          {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {52, 52, 52}};
  const std::string file = lmd_test::read_bytes(LOGO);
  ASSERT_EQ(file.size(), 118u + 2048u);
  for (int i = 0; i < 16; ++i) {
    // Entry 1 starts at 58. The expected values multiply before dividing and drop the fraction: 42
    // gives 170, 38 gives 153. Dividing first would turn 42 into 0.
    const size_t at = 54 + 4 * i;
    EXPECT_EQ(static_cast<uint8_t>(file[at + 2]), shell[i].r * 255 / 63) << "entry " << i;
    EXPECT_EQ(static_cast<uint8_t>(file[at + 1]), shell[i].g * 255 / 63) << "entry " << i;
    EXPECT_EQ(static_cast<uint8_t>(file[at]), shell[i].b * 255 / 63) << "entry " << i;
    EXPECT_EQ(file[at + 3], '\0');
  }
}

TEST(LogoTest, IsAPictureNotABlank) {
  const std::string file = lmd_test::read_bytes(LOGO);
  ASSERT_EQ(file.size(), 118u + 2048u);
  std::set<int> colours;
  int changes = 0;  // between neighbours in a row
  for (int row = 0; row < 64; ++row)
    for (int x = 0; x < 64; ++x) {
      // Two pixels share a byte, the left one in the high half: x = 5 is the low half of byte 2. A
      // row's 32 bytes are already a multiple of four, so no padding follows.
      const auto byte = static_cast<uint8_t>(file[118 + row * 32 + x / 2]);
      const int colour = x % 2 ? byte & 15 : byte >> 4;
      colours.insert(colour);
      if (x > 0) {
        const auto left = static_cast<uint8_t>(file[118 + row * 32 + (x - 1) / 2]);
        changes += colour != ((x - 1) % 2 ? left & 15 : left >> 4);
      }
    }
  EXPECT_GE(colours.size(), 8u);
  // A row has 63 neighbouring pairs, so 4032 changes are possible; the count must lie between 512
  // and 2016, both excluded.
  EXPECT_GT(changes, 64 * 8) << "shading, not flat areas alone";
  EXPECT_LT(changes, 64 * 63 / 2) << "not noise";
}

TEST(LogoTest, BmpgenRemakesTheCommittedFileExactly) {
  lmd_test::TempDrive scratch{"bmpgen"};
  const std::filesystem::path made = scratch.root() / "BILD.BMP";
  lmd_test::ChildOptions make;
  make.argv = {BMPGEN.string(), made.string()};
  lmd_test::ChildProcess bmpgen(make);
  const lmd_test::ChildOutcome outcome = bmpgen.wait();
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_TRUE(lmd_test::read_bytes(made) == lmd_test::read_bytes(LOGO))
      << "remake assets/BILD.BMP with tools/bmpgen";

  lmd_test::ChildOptions no_path;
  no_path.argv = {BMPGEN.string()};
  lmd_test::ChildProcess usage(no_path);
  EXPECT_TRUE(usage.wait().exited(2)) << "no path: a usage line and exit code 2";
  lmd_test::ChildOptions bad_path;
  // The folder "none" is not created here, so bmpgen has nowhere to write.
  bad_path.argv = {BMPGEN.string(), (scratch.root() / "none" / "BILD.BMP").string()};
  lmd_test::ChildProcess unwritable(bad_path);
  EXPECT_TRUE(unwritable.wait().exited(1));
}

}  // namespace
