/*
 * Checks where text lands on the screen, for the 8x8 bitmap font and for the stroked Gothic font.
 * A test sets style, justification and colour, draws, and then measures the box around all lit
 * pixels with ink_box. Bitmap text is compared with exact boxes, computed by hand or from the
 * font's own bits by glyph_ink; Gothic text is mostly checked by ranges and by comparing one
 * drawing with another. Since the box spans the whole screen, earlier ink must be cleared before
 * each new measurement.
 */
#include <string>

#include "shell/platform/fonts.h"
#include "tests/support/graphics_fixture.h"

namespace {

using namespace lmd;
using lmd_test::box_of;
using lmd_test::ink_box;

// Where the ink of `text` in the 8x8 font lands when its first cell's top-left is (x, y).
lmd_test::InkBox glyph_ink(const std::string& text, int x, int y, int size = 1) {
  lmd_test::InkBox box;
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast keeps codes above 0x7F, such as 0xDB, from becoming negative indexes where char is
    // signed.
    const fonts::Glyph8x8& glyph = fonts::BITMAP_8X8[static_cast<uint8_t>(text[i])];
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        // Bit 7 is the leftmost pixel of a row. Unlit pixels are skipped, so the box hugs the ink
        // and can be smaller than the cells.
        if (!(glyph[row] & (0x80 >> col))) continue;
        // A font pixel becomes a square of size x size screen pixels. With x = 10, size = 3, the
        // second character (i = 1) and col = 2, left is 10 + (8 + 2) * 3 = 40 and right is 42.
        int left = x + (static_cast<int>(i) * 8 + col) * size, top = y + row * size;
        int right = left + size - 1, bottom = top + size - 1;
        // The first lit pixel seeds the box, so its initial edges never take part in the min and
        // max below.
        if (box.empty) box = box_of(left, top, right, bottom);
        box.left = std::min(box.left, left);
        box.top = std::min(box.top, top);
        box.right = std::max(box.right, right);
        box.bottom = std::max(box.bottom, bottom);
      }
  }
  return box;
}

struct PlacementCase {
  int horiz, vert;
  int cell_left, cell_top;  // of "AW" (16 x 8) written at (100, 50)
};

// Centring subtracts half the extent: 100 - 16 / 2 = 92 across and 50 - 8 / 2 = 46 down.
// RIGHT_TEXT and BOTTOM_TEXT put the last pixel on the anchor itself, hence the extra one: 100 -
// 16 + 1 = 85 and 50 - 8 + 1 = 43.
const PlacementCase PLACEMENTS[] = {
    {LEFT_TEXT, CENTER_TEXT, 100, 46},   // labels right of a button
    {CENTER_TEXT, CENTER_TEXT, 92, 46},  // centred labels
    {RIGHT_TEXT, CENTER_TEXT, 85, 46},   // labels left of a button: ends at x
    {CENTER_TEXT, TOP_TEXT, 92, 50},     // labels below
    {CENTER_TEXT, BOTTOM_TEXT, 92, 43},  // labels above: bottom row at y
    {LEFT_TEXT, TOP_TEXT, 100, 50},     {RIGHT_TEXT, BOTTOM_TEXT, 85, 43},
};

class BitmapTextTest : public lmd_test::GraphicsTest {};

TEST_F(BitmapTextTest, EveryJustificationPlacesTheCellExactly) {
  setcolor(WHITE);
  for (const PlacementCase& c : PLACEMENTS) {
    SCOPED_TRACE(::testing::Message() << "settextjustify(" << c.horiz << ", " << c.vert << ")");
    cleardevice();
    settextjustify(c.horiz, c.vert);
    // Letters show that the right glyph pixels are drawn; the solid blocks below show the cell's
    // edges, which the letters' blank margins would hide. The second drawing relies on cleardevice
    // keeping both colour and justification.
    outtextxy(100, 50, "AW");
    EXPECT_EQ(ink_box(vga()), glyph_ink("AW", c.cell_left, c.cell_top));
    cleardevice();
    outtextxy(100, 50, "\xDB\xDB");  // full blocks: the ink is the cell
    EXPECT_EQ(ink_box(vga()), box_of(c.cell_left, c.cell_top, c.cell_left + 15, c.cell_top + 7));
  }
}

TEST_F(BitmapTextTest, LabelRightOfAButtonStartsAtItsAnchor) {
  // A button at (320, 210)-(335, 222) anchors a PLACE_RIGHT label at (335 + 8, 216).
  settextjustify(LEFT_TEXT, CENTER_TEXT);
  setcolor(WHITE);
  // The cell is 8 high, so centring on 216 gives rows 216 - 4 = 212 to 219; its columns run from
  // the anchor, 343, to 350.
  outtextxy(343, 216, "\xDB");
  EXPECT_EQ(ink_box(vga()), box_of(343, 212, 350, 219));
}

TEST_F(BitmapTextTest, CharsizeScalesTheCells) {
  const int sizes[] = {0, 1, 2, 3, 10};
  for (int size : sizes) {
    cleardevice();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, size);
    // Size 0 must measure and draw like size 1. At size 10 the five letters of "Hello" are 5 * 8 *
    // 10 = 400 pixels wide.
    int scale = size == 0 ? 1 : size;
    SCOPED_TRACE(::testing::Message() << "charsize " << size);
    EXPECT_EQ(textwidth("Hello"), 40 * scale);
    EXPECT_EQ(textheight("Hello"), 8 * scale);
    setcolor(WHITE);
    outtextxy(10, 20, "Hi");
    EXPECT_EQ(ink_box(vga()), glyph_ink("Hi", 10, 20, scale));
  }
}

// Rows (or columns) of the ink of one glyph, as counts of lit pixels.
std::vector<int> widths(const pc::Vga& vga, const lmd_test::InkBox& box, bool by_row) {
  std::vector<int> counts;
  // `i` steps from line to line and `j` along one line; by_row decides which of them is the
  // vertical axis. A pixel counts as lit when its colour is not 0, so the background has to be
  // BLACK.
  int lines = by_row ? box.bottom - box.top + 1 : box.right - box.left + 1;
  for (int i = 0; i < lines; ++i) {
    int n = 0;
    for (int j = 0; j < (by_row ? box.right - box.left + 1 : box.bottom - box.top + 1); ++j)
      n += by_row ? vga.pixel(box.left + j, box.top + i) != 0
                  : vga.pixel(box.left + i, box.top + j) != 0;
    counts.push_back(n);
  }
  return counts;
}

// Equal neighbours fail too: {2, 4, 4} stops at the third count. At least three lines are
// required, so a blank or nearly blank glyph cannot pass as a triangle.
bool strictly_widening(const std::vector<int>& counts) {
  for (size_t i = 1; i < counts.size(); ++i)
    if (counts[i] <= counts[i - 1]) return false;
  return counts.size() >= 3;
}

TEST_F(BitmapTextTest, ScrollArrowsAreTriangles) {
  setcolor(WHITE);
  outtextxy(100, 100, "\x1E");
  std::vector<int> up = widths(vga(), ink_box(vga()), true);
  EXPECT_TRUE(strictly_widening(up)) << "0x1E widens downwards: " << ::testing::PrintToString(up);
  cleardevice();
  outtextxy(100, 100, "\x1F");
  std::vector<int> down = widths(vga(), ink_box(vga()), true);
  // The counts are turned round so that the same helper can prove narrowing.
  std::vector<int> reversed(down.rbegin(), down.rend());
  EXPECT_TRUE(strictly_widening(reversed))
      << "0x1F narrows downwards: " << ::testing::PrintToString(down);
}

TEST_F(BitmapTextTest, OuttextAdvancesOnlyForLeftHorizontalText) {
  struct Case {
    int horiz, direction, expected_x;
  };
  // Three characters of 8 pixels move x from 10 to 34 in the first row. The other rows must leave
  // the position alone, and y stays at 300 in all four.
  const Case cases[] = {{LEFT_TEXT, HORIZ_DIR, 10 + 24},
                        {CENTER_TEXT, HORIZ_DIR, 10},
                        {RIGHT_TEXT, HORIZ_DIR, 10},
                        {LEFT_TEXT, VERT_DIR, 10}};
  for (const Case& c : cases) {
    settextstyle(DEFAULT_FONT, c.direction, 1);
    settextjustify(c.horiz, TOP_TEXT);
    moveto(10, 300);
    outtext("abc");
    EXPECT_EQ(getx(), c.expected_x) << "horiz " << c.horiz << ", direction " << c.direction;
    EXPECT_EQ(gety(), 300);
  }
}

TEST_F(BitmapTextTest, OuttextDrawsAtTheCurrentPositionLikeOuttextxy) {
  setcolor(WHITE);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  moveto(200, 100);
  outtext("Version 1.0");
  lmd_test::InkBox from_cp = ink_box(vga());
  cleardevice();
  outtextxy(200, 100, "Version 1.0");
  EXPECT_EQ(ink_box(vga()), from_cp);
  // Without this check, two drawings that both left the screen blank would compare as equal.
  EXPECT_FALSE(from_cp.empty);
}

TEST_F(BitmapTextTest, VerticalTextIsTurnedCounterClockwise) {
  settextstyle(DEFAULT_FONT, VERT_DIR, 1);
  settextjustify(LEFT_TEXT, BOTTOM_TEXT);
  setcolor(WHITE);
  outtextxy(100, 200, "\xDB\xDB");
  // Two cells stacked upwards are 16 high, and the lowest row sits on the anchor: 200 - 16 + 1 =
  // 185.
  EXPECT_EQ(ink_box(vga()), box_of(100, 185, 107, 200)) << "8 wide, reading up from y";
  cleardevice();
  outtextxy(100, 200, "\x1E");  // its apex, the glyph's top, now points left
  // The glyph is turned, so what were rows are now columns; counting by column from the left
  // begins at the apex.
  std::vector<int> columns = widths(vga(), ink_box(vga()), false);
  EXPECT_TRUE(strictly_widening(columns)) << ::testing::PrintToString(columns);
  EXPECT_EQ(graphresult(), grOk);
}

TEST_F(BitmapTextTest, TextClipsAtTheScreenEdges) {
  setcolor(WHITE);
  outtextxy(636, 476, "\xDB\xDB\xDB");
  // Three blocks would reach x = 659 and y = 483; only the 4 x 4 corner that lies on the screen
  // remains.
  EXPECT_EQ(ink_box(vga()), box_of(636, 476, 639, 479));
  cleardevice();
  outtextxy(-4, -4, "\xDB");
  EXPECT_EQ(ink_box(vga()), box_of(0, 0, 3, 3));
  cleardevice();
  // 32000 pixels long: from any of these it ends before the screen begins.
  std::string long_text(4000, '\xDB');
  // The extremes are those of a 16-bit coordinate. Starting at -32768, 32000 pixels end at -769;
  // the other places lie off the screen on at least one axis throughout.
  const std::pair<int, int> far_away[] = {
      {-32768, -32768}, {32767, 32767}, {-32768, 240}, {100, -32768}};
  for (auto [x, y] : far_away) {
    for (int direction : {HORIZ_DIR, VERT_DIR}) {
      settextstyle(DEFAULT_FONT, direction, 1);
      outtextxy(x, y, long_text.c_str());
      EXPECT_TRUE(ink_box(vga()).empty) << x << ", " << y << " direction " << direction;
    }
  }
  // The loop ended with VERT_DIR, so the direction has to be set back before the horizontal check.
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  settextjustify(LEFT_TEXT, CENTER_TEXT);
  long_text.resize(5000, '\xDB');  // 40000 pixels: reaches across the screen
  // The text now ends at -32768 + 40000 - 1 = 7231, past the right edge, so its visible part is
  // the full width of 640 columns. Centring on 240 gives rows 236 to 243.
  outtextxy(-32768, 240, long_text.c_str());
  EXPECT_EQ(ink_box(vga()), box_of(0, 236, 639, 243));
}

TEST_F(BitmapTextTest, BadSettingsAreRefusedAndTheOldOnesKept) {
  settextjustify(RIGHT_TEXT, TOP_TEXT);
  // The refused call names a valid vertical setting beside the bad horizontal one; neither value
  // may be taken over. The box below also shows that the refused font number left the 8x8 font in
  // use.
  settextjustify(3, TOP_TEXT);
  EXPECT_EQ(graphresult(), grError);
  settextstyle(11, HORIZ_DIR, 1);
  EXPECT_EQ(graphresult(), grInvalidFontNum);
  setcolor(WHITE);
  outtextxy(100, 50, "\xDB");
  EXPECT_EQ(ink_box(vga()), box_of(93, 50, 100, 57)) << "still RIGHT_TEXT, TOP_TEXT";
}

class GothicTextTest : public lmd_test::GraphicsTest {
 protected:
  // Every setting is applied anew, so the result does not depend on earlier calls. The style,
  // justification and colour stay set afterwards, and later measurements or drawings in a test may
  // build on that.
  lmd_test::InkBox draw(const char* text, int size, int horiz, int vert, int x, int y) {
    cleardevice();
    settextstyle(GOTHIC_FONT, HORIZ_DIR, size);
    settextjustify(horiz, vert);
    setcolor(YELLOW);
    outtextxy(x, y, text);
    return ink_box(vga());
  }
};

TEST_F(GothicTextTest, TandorFitsTheRightPanel) {
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 4);
  EXPECT_EQ(graphresult(), grOk);
  int width = textwidth("Tandor");
  // The limits are ranges because stroke text has no fixed cell. textheight may reach 45 while the
  // ink of this word is at most 32 high, as the font's height covers more than the capitals.
  EXPECT_GE(width, 120);
  EXPECT_LE(width, 150);
  EXPECT_GE(textheight("Tandor"), 35);
  EXPECT_LE(textheight("Tandor"), 45);
  // The shadow is drawn 5 pixels right of and below the title.
  for (int dx : {0, 5}) {
    lmd_test::InkBox box = draw("Tandor", 4, CENTER_TEXT, CENTER_TEXT, 550 + dx, 70 + dx);
    SCOPED_TRACE(::testing::Message() << "at x " << 550 + dx << ": " << box);
    EXPECT_GT(box.left, 470 + 2) << "inside the panel's bevel";
    EXPECT_LT(box.right, 632 - 2);
    EXPECT_LE(std::abs((box.left + box.right) / 2 - (550 + dx)), 4) << "centred across";
    EXPECT_LE(std::abs((box.top + box.bottom) / 2 - (70 + dx)), 2) << "centred on the capitals";
    EXPECT_GE(box.bottom - box.top + 1, 26);
    EXPECT_LE(box.bottom - box.top + 1, 32);
  }
}

TEST_F(GothicTextTest, VerticalPlacementFollowsTheCapitals) {
  // "Tandor" has no descenders: its ink spans cap top to baseline.
  lmd_test::InkBox top = draw("Tandor", 4, LEFT_TEXT, TOP_TEXT, 100, 200);
  EXPECT_EQ(top.top, 200) << "cap top at y";
  // The anchor is the baseline, not the lowest pixel of the font's full height; a word with
  // descenders therefore goes below y, as "gp" shows further down.
  lmd_test::InkBox bottom = draw("Tandor", 4, LEFT_TEXT, BOTTOM_TEXT, 100, 200);
  EXPECT_EQ(bottom.bottom, 200) << "baseline at y";
  EXPECT_EQ(bottom.bottom - bottom.top, top.bottom - top.top);
  lmd_test::InkBox centre = draw("Tandor", 4, LEFT_TEXT, CENTER_TEXT, 100, 200);
  EXPECT_LE(std::abs((centre.top + centre.bottom) / 2 - 200), 1);
  lmd_test::InkBox descending = draw("gp", 4, LEFT_TEXT, BOTTOM_TEXT, 100, 200);
  EXPECT_GT(descending.bottom, 200) << "descenders hang below the baseline";
}

TEST_F(GothicTextTest, HorizontalPlacementUsesTextwidth) {
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 4);
  int width = textwidth("Tandor");
  lmd_test::InkBox left = draw("Tandor", 4, LEFT_TEXT, TOP_TEXT, 200, 100);
  lmd_test::InkBox right = draw("Tandor", 4, RIGHT_TEXT, TOP_TEXT, 200, 100);
  lmd_test::InkBox centre = draw("Tandor", 4, CENTER_TEXT, TOP_TEXT, 200, 100);
  // The ink may begin a little right of the anchor, since a glyph can have blank space before its
  // first stroke. Comparing two drawings below cancels that blank, so those distances can be
  // exact.
  EXPECT_GE(left.left, 200);
  EXPECT_LE(left.right, 200 + width);
  // RIGHT_TEXT puts the box's last pixel on x: were the width 130, the box would start at 200 -
  // 129 = 71, which is 129 left of the LEFT_TEXT one.
  EXPECT_EQ(left.left - right.left, width - 1) << "RIGHT_TEXT ends the box at x";
  EXPECT_EQ(left.left - centre.left, width / 2);
}

TEST_F(GothicTextTest, SizeScalesTheText) {
  lmd_test::InkBox four = draw("Tandor", 4, LEFT_TEXT, TOP_TEXT, 10, 10);
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 4);
  int width4 = textwidth("Tandor"), height4 = textheight("Tandor");
  for (int size : {2, 8, 0}) {
    SCOPED_TRACE(::testing::Message() << "size " << size);
    int scale_num = size == 0 ? 4 : size;  // 0 is the natural size, 4
    settextstyle(GOTHIC_FONT, HORIZ_DIR, size);
    // Rounding is allowed for: were width4 131, size 2 would predict 131 * 2 / 4 = 65 in integers,
    // and 66 would pass too.
    EXPECT_NEAR(textwidth("Tandor"), width4 * scale_num / 4, 1);
    EXPECT_NEAR(textheight("Tandor"), height4 * scale_num / 4.0, 1.5);
    lmd_test::InkBox box = draw("Tandor", size, LEFT_TEXT, TOP_TEXT, 10, 10);
    EXPECT_NEAR(box.right - box.left, (four.right - four.left) * scale_num / 4.0, 2);
    EXPECT_NEAR(box.bottom - box.top, (four.bottom - four.top) * scale_num / 4.0, 2);
  }
}

TEST_F(GothicTextTest, VerticalGothicSwapsTheExtents) {
  lmd_test::InkBox across = draw("Tandor", 4, LEFT_TEXT, TOP_TEXT, 300, 300);
  cleardevice();
  // draw() always sets HORIZ_DIR, so the vertical text is drawn by hand. It still uses the colour
  // that draw() left behind.
  settextstyle(GOTHIC_FONT, VERT_DIR, 4);
  settextjustify(LEFT_TEXT, BOTTOM_TEXT);
  outtextxy(300, 300, "Tandor");
  lmd_test::InkBox up = ink_box(vga());
  EXPECT_EQ(up.right - up.left, across.bottom - across.top);
  EXPECT_EQ(up.bottom - up.top, across.right - across.left);
  EXPECT_EQ(up.left, 300) << "the capitals' top faces left";
  EXPECT_LE(up.bottom, 300) << "reads upwards from y";
}

TEST_F(GothicTextTest, ClipsWithoutHarm) {
  const std::pair<int, int> spots[] = {{-32768, -32768}, {32767, 32767}, {620, 470}, {-60, 10}};
  // The boxes are ignored here; the point is that drawing far outside the screen, or across its
  // edge, returns at all.
  for (auto [x, y] : spots) draw("Tandor LUMIDESK ~{}", 10, CENTER_TEXT, CENTER_TEXT, x, y);
  // At size 10 the word is larger than the 40 x 30 pixels left in this corner, so its ink has to
  // be cut exactly at the last column and row.
  lmd_test::InkBox box = draw("Tandor", 10, LEFT_TEXT, TOP_TEXT, 600, 450);
  EXPECT_EQ(box.right, 639);
  EXPECT_EQ(box.bottom, 479);
}

TEST_F(GothicTextTest, WithoutRegistrationTheDefaultFontStandsIn) {
  // The reset drops the fonts registered by the fixture; only the driver is registered again, so
  // the Gothic font is unknown to the library.
  reset_graphics_library();
  registerbgidriver(EGAVGA_driver);
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 1);
  EXPECT_EQ(graphresult(), grFontNotFound);
  // The call reports its failure, yet text remains usable with the 8x8 cells: six letters make 6 *
  // 8 = 48.
  EXPECT_EQ(textwidth("Tandor"), 48);
  EXPECT_EQ(textheight("Tandor"), 8);
}

}  // namespace
