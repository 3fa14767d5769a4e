/*
 * Checks bar, rectangle, line, putpixel and getpixel by reading back the pixels they leave in the
 * emulated screen. Most tests clear the screen, draw a shape and compare what is lit with a
 * bounding box, a pixel count or an exact set of pixels. Coordinates follow 16-bit rules, so the
 * tables include swapped corners, extremes and values that wrap. The last tests cover what
 * surrounds the drawing: the change counter that each call advances, and the refusal to draw once
 * graphics mode is closed.
 */
#include <cstdlib>
#include <set>
#include <utility>

#include "tests/support/graphics_fixture.h"

namespace {

using namespace lmd;
using lmd_test::box_of;
using lmd_test::ink_box;

struct Rect {
  int left, top, right, bottom;
};

// A default InkBox, written {} in the table, means that nothing may be lit.
struct ClippedCase {
  Rect drawn;
  lmd_test::InkBox expected;  // what lands on the screen
};

// Corners in any order, partly and wholly off the screen, 16-bit extremes, ints that wrap.
const ClippedCase BAR_CASES[] = {
    {{10, 20, 30, 25}, box_of(10, 20, 30, 25)},
    {{30, 25, 10, 20}, box_of(10, 20, 30, 25)},
    {{30, 20, 10, 25}, box_of(10, 20, 30, 25)},
    {{5, 5, 5, 5}, box_of(5, 5, 5, 5)},
    {{0, 0, 639, 479}, box_of(0, 0, 639, 479)},
    {{-20, -30, 4, 3}, box_of(0, 0, 4, 3)},
    {{630, 470, 700, 500}, box_of(630, 470, 639, 479)},
    {{-32768, -32768, 32767, 32767}, box_of(0, 0, 639, 479)},
    {{-100, -100, -1, -1}, {}},
    {{640, 0, 32767, 479}, {}},
    {{0, 480, 639, 32767}, {}},
    {{65536 + 10, 10, 65536 + 12, 12}, box_of(10, 10, 12, 12)},  // 16-bit int wraps
    {{100, 100, 65536 + 5, 100}, box_of(5, 100, 100, 100)},      // 5 on the PC: left of 100
};

class BarTest : public lmd_test::GraphicsTest {};

// The bounding box alone would also accept an outline or a bar with holes, so the number of yellow
// pixels must equal the box's area. A corner of 65536 + 5 wraps to 5 before the corners are
// ordered, so that bar runs from 5 to 100.
TEST_F(BarTest, FillsBothCornersExactlyAndClips) {
  for (const ClippedCase& c : BAR_CASES) {
    // The ink box is taken over the whole screen, so anything left from the previous case would
    // widen it.
    cleardevice();
    setfillstyle(SOLID_FILL, YELLOW);
    bar(c.drawn.left, c.drawn.top, c.drawn.right, c.drawn.bottom);
    SCOPED_TRACE(::testing::Message() << "bar(" << c.drawn.left << ", " << c.drawn.top << ", "
                                      << c.drawn.right << ", " << c.drawn.bottom << ")");
    lmd_test::InkBox box = ink_box(vga());
    EXPECT_EQ(box, c.expected);
    // Nothing was lit, so there are no corners to compute an area from.
    if (box.empty) continue;
    int area = (box.right - box.left + 1) * (box.bottom - box.top + 1);
    EXPECT_EQ(lmd_test::count_colour(vga(), YELLOW), area) << "the box is filled solid";
  }
}

TEST_F(BarTest, FillStyles) {
  setfillstyle(SOLID_FILL, WHITE);
  bar(0, 0, 9, 9);
  // The RED given here must have no effect: an empty fill paints colour 0 whatever colour is
  // passed with it.
  setfillstyle(EMPTY_FILL, RED);
  bar(2, 2, 4, 4);
  EXPECT_EQ(at(3, 3), BLACK) << "EMPTY_FILL fills with the background colour";
  EXPECT_EQ(at(5, 5), WHITE);

  setfillstyle(SOLID_FILL, CYAN);
  EXPECT_EQ(graphresult(), grOk);
  // A refused style must change neither the pattern nor the colour, which is why the next bar is
  // still solid cyan and not red.
  setfillstyle(7, RED);  // a hatch pattern: not offered
  EXPECT_EQ(graphresult(), grError);
  bar(20, 20, 21, 21);
  EXPECT_EQ(at(20, 20), CYAN) << "the previous style stays";
}

class RectangleTest : public lmd_test::GraphicsTest {};

TEST_F(RectangleTest, OutlinesBothCornersExactly) {
  // Besides the plain and swapped corners, a rectangle one pixel wide and a single point: there
  // opposite sides fall on the same pixels.
  const Rect cases[] = {{10, 20, 30, 25}, {30, 25, 10, 20}, {50, 50, 50, 60}, {7, 7, 7, 7}};
  for (const Rect& r : cases) {
    cleardevice();
    setcolor(LIGHTGRAY);
    rectangle(r.left, r.top, r.right, r.bottom);
    SCOPED_TRACE(::testing::Message() << "rectangle(" << r.left << ", " << r.top << ", " << r.right
                                      << ", " << r.bottom << ")");
    int l = std::min(r.left, r.right), rt = std::max(r.left, r.right);
    int t = std::min(r.top, r.bottom), b = std::max(r.top, r.bottom);
    int wrong = 0;
    // Compares every pixel of the top left 100 x 100, which holds all the cases, so a gap in the
    // edge and a stray pixel inside or outside it both count as wrong.
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        bool inside = x >= l && x <= rt && y >= t && y <= b;
        bool edge = inside && (x == l || x == rt || y == t || y == b);
        wrong += at(x, y) != (edge ? LIGHTGRAY : BLACK);
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(RectangleTest, ClipsAtEveryEdge) {
  setcolor(WHITE);
  // Each side lies 5 pixels beyond its screen edge. Clamping the corners to the screen instead of
  // clipping the sides would draw a frame along the border.
  rectangle(-5, -5, 644, 484);
  EXPECT_TRUE(ink_box(vga()).empty) << "all four sides lie off the screen";
  // Only the top and bottom sides cross the screen, 640 pixels each in rows 10 and 20; the
  // vertical sides at the 16-bit extremes must leave no mark in columns 0 and 639.
  rectangle(-32768, 10, 32767, 20);
  EXPECT_EQ(ink_box(vga()), box_of(0, 10, 639, 20));
  EXPECT_EQ(lmd_test::count_colour(vga(), WHITE), 2 * 640);
}

struct LineCase {
  const char* what;
  int x1, y1, x2, y2;
};

// All coordinates stay below 100, because lit_pixels scans only that corner of the screen.
const LineCase LINE_CASES[] = {
    {"horizontal", 10, 40, 90, 40},
    {"horizontal leftwards", 90, 41, 10, 41},
    {"vertical", 50, 10, 50, 90},
    {"vertical upwards", 51, 90, 51, 10},
    {"diagonal down-right", 10, 10, 60, 60},
    {"diagonal up-right", 10, 60, 60, 10},
    {"diagonal up-left", 60, 60, 10, 10},
    {"diagonal down-left", 60, 10, 10, 60},
    {"shallow", 5, 5, 95, 23},
    {"shallow rising", 5, 23, 95, 5},
    {"steep", 20, 3, 29, 97},
    {"steep leftwards", 29, 3, 20, 97},
    {"one pixel", 33, 33, 33, 33},
    {"near 45 degrees", 0, 0, 40, 39},
};

// Returns the lit pixels as (x, y) pairs. Being a set, it can be compared directly with another
// line's pixels, whatever order they were drawn in.
std::set<std::pair<int, int>> lit_pixels(const pc::Vga& vga) {
  std::set<std::pair<int, int>> lit;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (vga.pixel(x, y)) lit.insert({x, y});
  return lit;
}

class LineTest : public lmd_test::GraphicsTest {};

// The pixels of a Bresenham line: both ends, one pixel per step along the major axis, each
// within half a pixel of the true line; the same pixels drawn from either end.
TEST_F(LineTest, EveryDirectionIsABresenhamLine) {
  for (const LineCase& c : LINE_CASES) {
    SCOPED_TRACE(c.what);
    cleardevice();
    setcolor(WHITE);
    line(c.x1, c.y1, c.x2, c.y2);
    auto lit = lit_pixels(vga());
    EXPECT_TRUE(lit.count({c.x1, c.y1})) << "first end point";
    EXPECT_TRUE(lit.count({c.x2, c.y2})) << "last end point";
    int dx = c.x2 - c.x1, dy = c.y2 - c.y1;
    // The longer extent is the major axis, and an exact diagonal counts as x. For "shallow", dx =
    // 90 and dy = 18, so 91 pixels are expected, one in each column from 5 to 95.
    bool x_major = std::abs(dx) >= std::abs(dy);
    int major = std::max(std::abs(dx), std::abs(dy));
    EXPECT_EQ(static_cast<int>(lit.size()), major + 1);
    std::set<int> steps;
    for (auto [x, y] : lit) {
      steps.insert(x_major ? x : y);
      // The distance from the true line along the minor axis, times the major extent.
      double off =
          x_major ? (y - c.y1) * static_cast<double>(dx) - (x - c.x1) * static_cast<double>(dy)
                  : (x - c.x1) * static_cast<double>(dy) - (y - c.y1) * static_cast<double>(dx);
      // Since off is the distance times major, half a pixel becomes major / 2: 45 for "shallow".
      // The small addend keeps exact halves from failing through rounding.
      EXPECT_LE(std::abs(off), major / 2.0 + 1e-9) << "pixel (" << x << ", " << y << ")";
    }
    // The right number of pixels could still hide two in one column and none in the next; as many
    // distinct steps as pixels rules that out.
    EXPECT_EQ(static_cast<int>(steps.size()), major + 1) << "one pixel per step";

    cleardevice();
    line(c.x2, c.y2, c.x1, c.y1);
    EXPECT_EQ(lit_pixels(vga()), lit) << "drawn from the other end";
  }
}

// Pins the choice on exact halves, which the half-pixel test accepts either way. At x = 1 the true
// y is 0.5 and at x = 3 it is 1.5; both take the smaller y, giving 0 and 1.
TEST_F(LineTest, ShallowLinePixels) {
  setcolor(WHITE);
  line(0, 0, 4, 2);
  std::set<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
  EXPECT_EQ(lit_pixels(vga()), expected);
}

TEST_F(LineTest, ClipsOffScreenParts) {
  setcolor(WHITE);
  // Each extent is 65535, more than a signed 16-bit int holds. The line satisfies x = y, so the
  // 480 rows limit it to (0, 0) through (479, 479).
  line(-32768, -32768, 32767, 32767);
  EXPECT_EQ(ink_box(vga()), box_of(0, 0, 479, 479));
  EXPECT_EQ(lmd_test::count_colour(vga(), WHITE), 480) << "only the diagonal";
  cleardevice();
  const LineCase off[] = {{"left", -10, -5, -1, 400},
                          {"right", 640, 0, 32767, 479},
                          {"above", -50, -1, 700, -9},
                          {"below", 0, 480, 639, 32767},
                          {"wraps to left", 65535, 0, 65535, 100}};
  // The screen is not cleared between these lines, as none may light a pixel. 65535 wraps to -1,
  // which puts the last one just left of the screen.
  for (const LineCase& c : off) {
    line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(ink_box(vga()).empty) << c.what;
  }
  line(-10, 5, 700, 5);
  EXPECT_EQ(ink_box(vga()), box_of(0, 5, 639, 5));
}

class PixelTest : public lmd_test::GraphicsTest {};

TEST_F(PixelTest, PutAndGetOnAndOffScreen) {
  putpixel(639, 479, LIGHTMAGENTA);
  EXPECT_EQ(at(639, 479), LIGHTMAGENTA);
  EXPECT_EQ(getpixel(639, 479), static_cast<unsigned>(LIGHTMAGENTA));
  // 16 + RED is 20, whose low 4 bits are 4, RED again.
  putpixel(3, 4, 16 + RED);
  EXPECT_EQ(getpixel(3, 4), static_cast<unsigned>(RED)) << "colour numbers are 4 bits";
  const std::pair<int, int> off[] = {{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {32767, -32768}};
  for (auto [x, y] : off) {
    putpixel(x, y, WHITE);
    EXPECT_EQ(getpixel(x, y), 0u) << x << ", " << y;
  }
  // Looks at the whole screen because a missing bounds check would light some other pixel: in a
  // buffer 640 wide, (640, 0) is the same place as (0, 1).
  EXPECT_EQ(lmd_test::count_colour(vga(), WHITE), 0);
}

// The display presents a frame after each drawing call, so each must say it drew.
TEST_F(PixelTest, EachCallMarksTheScreenChangedOnce) {
  // Lambdas without captures convert to plain function pointers, so the calls can sit in one table
  // with their names.
  const std::pair<const char*, void (*)()> calls[] = {
      {"bar", [] { bar(1, 1, 50, 50); }},
      {"line", [] { line(1, 1, 50, 20); }},
      {"rectangle", [] { rectangle(1, 1, 50, 50); }},
      {"putpixel", [] { putpixel(1, 1, 3); }},
      {"outtextxy", [] { outtextxy(10, 10, "Hello"); }},
  };
  for (auto [name, call] : calls) {
    // The counter must rise by exactly 1 per call, however many pixels it sets: the bar covers
    // 2500 pixels and still counts once.
    uint64_t before = vga().generation();
    call();
    EXPECT_EQ(vga().generation(), before + 1) << name;
  }
}

TEST_F(PixelTest, NothingIsDrawnOutsideGraphicsMode) {
  closegraph();
  EXPECT_FALSE(scope_->in_graphics());
  // Sets the pixel to 0 by hand, so a nonzero value at the end could only come from the two calls
  // that follow.
  vga().pixels()[0] = 0;
  putpixel(0, 0, WHITE);
  bar(0, 0, 10, 10);
  EXPECT_EQ(graphresult(), grNoInitGraph);
  EXPECT_EQ(vga().pixel(0, 0), 0);
}

}  // namespace
