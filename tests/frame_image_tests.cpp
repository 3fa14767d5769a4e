// The picture the window shows: colours as the DAC has them, the refresh switch, the
// driver's arrow on top, and the rows an update reports as changed.
#include <gtest/gtest.h>

#include "pc/bios/pointer_arrow.h"
#include "pc/host/frame_image.h"

namespace {

using pc::FrameImage;
using pc::PointerState;
using pc::RowRange;

// The fields are visible, x and y; x and y place the hot spot, which may lie off the screen.
constexpr PointerState HIDDEN{false, 0, 0};
constexpr uint32_t BLACK = 0x000000, WHITE = 0xFFFFFF;

class FrameImageTest : public ::testing::Test {
 protected:
  // Writes straight into pixel memory, which tells the Vga nothing by itself; mark_changed has to
  // follow so that the next update looks at the frame again.
  void put(int x, int y, uint8_t colour) {
    vga.pixels()[y * pc::SCREEN_WIDTH + x] = colour;
    vga.mark_changed();
  }
  pc::Vga vga;
  FrameImage image;
};

TEST_F(FrameImageTest, ColourNumbersShowTheirDacColours) {
  const std::pair<uint8_t, uint32_t> cases[] = {
      {0, 0x000000}, {1, 0x0000AA}, {6, 0xAA5500},  {7, 0xAAAAAA},
      {8, 0x555555}, {9, 0x5555FF}, {14, 0xFFFF55}, {15, 0xFFFFFF},
  };
  // Each colour goes to the column of its own number in row 7, so the check below can find it by
  // that number.
  for (auto [colour, rgb] : cases) put(colour, 7, colour);
  EXPECT_EQ(image.update(vga, HIDDEN), (RowRange{0, pc::SCREEN_HEIGHT})) << "the first update";
  for (auto [colour, rgb] : cases)
    EXPECT_EQ(image.pixel(colour, 7), rgb) << "colour " << int(colour);
}

// Row ranges are half open: a change in row 123 gives {123, 124}. One update reports one range, so
// changes in rows 10 and 479 give {10, 480}, with the unchanged rows between them included. The
// first update is made only to use up its full-screen report.
TEST_F(FrameImageTest, UpdatesReportTheRowsThatChanged) {
  image.update(vga, HIDDEN);
  EXPECT_TRUE(image.update(vga, HIDDEN).empty()) << "nothing changed";
  put(3, 123, 4);
  EXPECT_EQ(image.update(vga, HIDDEN), (RowRange{123, 124}));
  EXPECT_EQ(image.pixel(3, 123), 0xAA0000u);
  put(639, 10, 2);
  put(0, 479, 2);
  EXPECT_EQ(image.update(vga, HIDDEN), (RowRange{10, 480}));
  EXPECT_EQ(image.pixel(639, 10), 0x00AA00u);
  EXPECT_EQ(image.pixel(0, 479), 0x00AA00u);
}

// A register can colour pixels anywhere, so the whole screen is reported although no pixel memory
// changed. DAC components have 6 bits: 63 is full intensity and shows as 0xFF.
TEST_F(FrameImageTest, ADacChangeRepaintsEveryRow) {
  put(5, 5, 7);
  image.update(vga, HIDDEN);
  vga.set_dac(7, pc::Rgb6{63, 0, 0});
  EXPECT_EQ(image.update(vga, HIDDEN), (RowRange{0, pc::SCREEN_HEIGHT}));
  EXPECT_EQ(image.pixel(5, 5), 0xFF0000u);
}

// With refresh off, every checked pixel takes the colour of register 0, even where a white pixel
// and a visible pointer coincide. Pixel memory is kept, so the white pixel is back once refresh is
// on, and that update reports the full height.
TEST_F(FrameImageTest, RefreshOffShowsDacRegisterZeroWithoutThePointer) {
  put(100, 100, 15);
  vga.set_dac(0, pc::Rgb6{0, 0, 63});
  vga.set_refresh(false);
  image.update(vga, PointerState{true, 100, 100});
  EXPECT_EQ(image.pixel(100, 100), 0x0000FFu) << "under the pointer";
  EXPECT_EQ(image.pixel(101, 102), 0x0000FFu) << "under the pointer's fill";
  EXPECT_EQ(image.pixel(639, 479), 0x0000FFu);
  vga.set_refresh(true);
  EXPECT_EQ(image.update(vga, HIDDEN), (RowRange{0, pc::SCREEN_HEIGHT}));
  EXPECT_EQ(image.pixel(100, 100), WHITE);
  EXPECT_EQ(image.pixel(101, 100), 0x0000FFu) << "colour 0 shows DAC register 0";
}

TEST_F(FrameImageTest, ThePointerIsDrawnAtItsHotSpotAndLeavesNoTrail) {
  // A green line in row 60 passes behind the arrow, whose top is at row 50, so both the
  // see-through cells and the later repair are tested against something other than black.
  for (int x = 0; x < pc::SCREEN_WIDTH; ++x) put(x, 60, 2);
  image.update(vga, PointerState{true, 100, 50});
  for (int r = 0; r < pc::POINTER_HEIGHT; ++r)
    for (int c = 0; c < pc::POINTER_WIDTH; ++c) {
      char shape = pc::POINTER_ARROW[r][c];
      uint32_t frame = 50 + r == 60 ? 0x00AA00u : BLACK;
      // 'X' cells are the black outline and 'o' cells the white fill; other cells let the frame
      // through.
      uint32_t expected = shape == 'X' ? BLACK : shape == 'o' ? WHITE : frame;
      ASSERT_EQ(image.pixel(100 + c, 50 + r), expected) << "arrow row " << r << " column " << c;
    }
  EXPECT_EQ(image.pixel(100, 50), BLACK) << "the tip";
  EXPECT_EQ(image.pixel(101, 53), WHITE);

  // Moving the pointer changes no pixel memory, yet both places need repainting. The single range
  // runs from the old top, 50, to the new bottom.
  EXPECT_EQ(image.update(vga, PointerState{true, 300, 200}),
            (RowRange{50, 200 + pc::POINTER_HEIGHT}))
      << "the rows it left and the rows it went to";
  EXPECT_EQ(image.pixel(101, 53), BLACK) << "the old place shows the frame again";
  EXPECT_EQ(image.pixel(101, 60), 0x00AA00u);
  EXPECT_EQ(image.pixel(301, 203), WHITE);
  EXPECT_EQ(image.update(vga, PointerState{false, 300, 200}),
            (RowRange{200, 200 + pc::POINTER_HEIGHT}));
  EXPECT_EQ(image.pixel(301, 203), BLACK) << "hidden";
}

TEST_F(FrameImageTest, APointerAtTheEdgesIsClipped) {
  // Without this red pixel the black tip could not be told from the black frame.
  put(639, 479, 4);
  image.update(vga, PointerState{true, 639, 479});
  EXPECT_EQ(image.pixel(639, 479), BLACK) << "only the tip is on the screen";
  EXPECT_EQ(image.pixel(638, 479), BLACK) << "the frame beside it";
  // Its hot spot off the top left: the arrow's row 5, column 5 lands on (0, 0).
  image.update(vga, PointerState{true, -5, -5});
  // Screen pixel (0, 1) is arrow row 1 + 5 = 6, column 0 + 5 = 5. The expectation knows only black
  // and white, so both cells tested here must belong to the arrow's outline or fill.
  EXPECT_EQ(image.pixel(0, 0), pc::POINTER_ARROW[5][5] == 'X' ? BLACK : WHITE);
  EXPECT_EQ(image.pixel(0, 1), pc::POINTER_ARROW[6][5] == 'X' ? BLACK : WHITE);
  EXPECT_EQ(image.pixel(639, 479), 0xAA0000u) << "the old place shows the frame again";
}

}  // namespace
