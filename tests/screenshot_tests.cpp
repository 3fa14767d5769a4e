/*
 * Draws on the VGA screen, writes it to a PNG and reads that file back, so the checks rest on what
 * the file holds. Drawing, palette and refresh changes come before shoot(), which records the
 * screen as it stands at that moment. The file keeps two things apart: pixels are colour numbers,
 * and the palette says what those numbers show. A palette or refresh change therefore has to
 * appear in the palette alone.
 */
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pc/host/screenshot.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/png_reader.h"

namespace {

using namespace lmd;

class ScreenshotTest : public lmd_test::GraphicsTest {
 protected:
  void TearDown() override { std::remove(path_.c_str()); }

  lmd_test::IndexedPng shoot() {
    std::string error;
    EXPECT_TRUE(pc::write_screenshot(vga(), path_, error)) << error;
    lmd_test::IndexedPng png;
    EXPECT_TRUE(lmd_test::read_indexed_png(path_, png, error)) << error;
    return png;
  }

  // The process id keeps test processes running side by side from sharing a file; within one
  // process the tests reuse the name and TearDown removes it.
  std::string path_ = ::testing::TempDir() + "lmd_shot_" + std::to_string(getpid()) + ".png";
};

TEST_F(ScreenshotTest, PixelsAreColourNumbersAndThePaletteIsTheShownColours) {
  for (int colour = 0; colour < 16; ++colour) {
    setfillstyle(SOLID_FILL, colour);
    bar(colour * 40, 0, colour * 40 + 39, 479);
  }
  putpixel(3, 3, YELLOW);
  lmd_test::IndexedPng png = shoot();
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 480);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_PALETTE);
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) wrong += png.index(x, y) != vga().pixel(x, y);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(png.index(3, 3), YELLOW);
  EXPECT_EQ(png.index(639, 479), WHITE);
  auto shown = vga().shown_colours();
  ASSERT_EQ(png.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(png.palette[i], shown[i]) << "colour " << i;
  EXPECT_EQ(png.palette[BROWN], 0xAA5500u) << "entry 6 names DAC register 20";
  EXPECT_EQ(png.palette[WHITE], 0xFFFFFFu);
}

TEST_F(ScreenshotTest, SetrgbpaletteChangesWhatAColourShows) {
  palettetype palette;
  getpalette(&palette);
  ASSERT_EQ(palette.size, 16);
  // A palette entry names a DAC register: entry 8 names register 56, so setrgbpalette below takes
  // palette.colors[entry] and not the entry itself.
  const signed char defaults[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(palette.colors[i], defaults[i]) << "entry " << i;
  EXPECT_EQ(shoot().palette[DARKGRAY], 0x555555u);

  // The softened greys: 6-bit levels, each channel shown as level * 255 / 63.
  struct Grey {
    int entry, level;
    uint32_t shown;
  };
  // The division drops the fraction: 36 * 255 / 63 is 145.7, shown as 145 or 0x91, and 52 gives
  // 210 or 0xD2.
  const Grey greys[] = {{DARKGRAY, 36, 0x919191}, {LIGHTGRAY, 38, 0x999999}, {WHITE, 52, 0xD2D2D2}};
  for (const Grey& g : greys) setrgbpalette(palette.colors[g.entry], g.level, g.level, g.level);
  lmd_test::IndexedPng png = shoot();
  for (const Grey& g : greys) EXPECT_EQ(png.palette[g.entry], g.shown) << "entry " << g.entry;
  EXPECT_EQ(png.palette[BLUE], 0x0000AAu) << "others unchanged";
  // 63 + 64 is 127, whose low six bits are 63, hence 0xFF; level 1 gives 255 / 63, cut to 4.
  setrgbpalette(palette.colors[BLUE], 63 + 64, 0, 1);
  EXPECT_EQ(shoot().palette[BLUE], 0xFF0004u) << "only 6 bits count";
}

TEST_F(ScreenshotTest, RefreshOffShowsBlackButKeepsColourNumbers) {
  putpixel(10, 10, WHITE);
  vga().set_refresh(false);
  lmd_test::IndexedPng png = shoot();
  EXPECT_EQ(png.index(10, 10), WHITE);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(png.palette[i], 0u) << "colour " << i;
}

TEST_F(ScreenshotTest, FailuresAreReportedNotFatal) {
  const std::string bad_paths[] = {"/nonexistent-lmd-dir/shot.png", ::testing::TempDir(), ""};
  for (const std::string& path : bad_paths) {
    std::string error;
    EXPECT_FALSE(pc::write_screenshot(vga(), path, error)) << path;
    EXPECT_NE(error.find("cannot write"), std::string::npos) << path << ": " << error;
  }
  lmd_test::IndexedPng png;
  std::string error;
  EXPECT_FALSE(lmd_test::read_indexed_png("/nonexistent-lmd-dir/shot.png", png, error));
}

}  // namespace
