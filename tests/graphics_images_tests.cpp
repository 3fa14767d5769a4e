/*
 * Checks saving and restoring screen areas with imagesize, getimage and putimage. The calls build
 * on each other: imagesize gives the byte count, the caller allocates that much, getimage packs
 * the pixels into it, and putimage combines them with the screen. One table of areas serves both
 * the size test and the overrun test, so the promised size and the bytes written are held to the
 * same numbers. The remaining tests fix the byte layout, the treatment of off-screen pixels and
 * the five drawing operations.
 */
#include <cstring>
#include <vector>

#include "tests/support/graphics_fixture.h"
#include "tests/support/screen_region.h"

namespace {

using namespace lmd;

// Corners are inclusive, so 10 to 109 is 100 pixels wide. An expected value of 0xFFFF marks an
// area too large for an image, not a byte count.
struct SizeCase {
  int left, top, right, bottom;
  unsigned expected;
};

// 4 header bytes, then rows of (width + 1) / 2 bytes.
const SizeCase SIZES[] = {
    {0, 0, 0, 0, 4 + 1},
    {0, 0, 1, 0, 4 + 1},
    {0, 0, 2, 0, 4 + 2},
    {10, 10, 109, 59, 4 + 50 * 50},
    {109, 59, 10, 10, 4 + 50 * 50},   // corners swapped
    {-5, -5, 4, 4, 4 + 5 * 10},       // partly off the screen counts whole
    {0, 0, 255, 510, 4 + 128 * 511},  // 65412: still fits
    {0, 0, 255, 511, 0xFFFF},         // 65540: does not
    {0, 0, 639, 479, 0xFFFF},         // the whole screen
    {-32768, -32768, 32767, 32767, 0xFFFF},
};

class ImageTest : public lmd_test::GraphicsTest {
 protected:
  // A pattern that differs at every pixel of a small area.
  void draw_pattern() {
    // Fills the whole screen through pixel memory, bypassing the drawing calls under test; & 15
    // keeps each value a valid 4-bit colour.
    for (int y = 0; y < pc::SCREEN_HEIGHT; ++y)
      for (int x = 0; x < pc::SCREEN_WIDTH; ++x)
        vga().pixels()[y * pc::SCREEN_WIDTH + x] =
            static_cast<uint8_t>((x * 7 + y * 3 + x * y) & 15);
  }
  std::vector<uint8_t> screen_copy() { return lmd_test::screen_pixels(vga()); }
};

TEST_F(ImageTest, ImagesizeCountsHeaderAndPackedRows) {
  for (const SizeCase& c : SIZES)
    EXPECT_EQ(imagesize(c.left, c.top, c.right, c.bottom), c.expected)
        << "imagesize(" << c.left << ", " << c.top << ", " << c.right << ", " << c.bottom << ")";
}

TEST_F(ImageTest, GetimageWritesNoMoreThanImagesizeSays) {
  draw_pattern();
  for (const SizeCase& c : SIZES) {
    SCOPED_TRACE(::testing::Message() << "getimage(" << c.left << ", " << c.top << ", " << c.right
                                      << ", " << c.bottom << ")");
    // For an area that is too large, getimage must write nothing at all, not even the header, so
    // the whole buffer counts as guard.
    unsigned size = c.expected == 0xFFFF ? 0 : c.expected;
    // The 64 extra bytes hold 0xAA as a guard. For the 3 x 1 area the image takes 6 bytes, the
    // buffer has 70, and bytes 6 to 69 must still be 0xAA afterwards.
    std::vector<uint8_t> buffer(size + 64, 0xAA);
    getimage(c.left, c.top, c.right, c.bottom, buffer.data());
    size_t untouched = 0;
    for (size_t i = size; i < buffer.size(); ++i) untouched += buffer[i] == 0xAA;
    EXPECT_EQ(untouched, buffer.size() - size);
  }
}

TEST_F(ImageTest, PutimageRestoresTheAreaPixelForPixel) {
  struct Area {
    int left, top, right, bottom;
  };
  // The widths are 100, 1, 39 and 255: odd ones leave half of each row's last byte unused, which
  // must not spill into the neighbouring pixel on the way back.
  const Area areas[] = {{100, 100, 199, 149}, {10, 20, 10, 20}, {33, 40, 71, 97}, {0, 0, 254, 250}};
  for (const Area& a : areas) {
    SCOPED_TRACE(::testing::Message() << "area (" << a.left << ", " << a.top << ")-(" << a.right
                                      << ", " << a.bottom << ")");
    draw_pattern();
    std::vector<uint8_t> before = screen_copy();
    std::vector<uint8_t> saved(imagesize(a.left, a.top, a.right, a.bottom));
    getimage(a.left, a.top, a.right, a.bottom, saved.data());
    // Painting over the area first means only putimage can bring the pattern back. Comparing whole
    // screens also catches pixels changed outside the area.
    setfillstyle(SOLID_FILL, WHITE);
    bar(a.left, a.top, a.right, a.bottom);
    putimage(a.left, a.top, saved.data(), COPY_PUT);
    EXPECT_TRUE(screen_copy() == before);
  }
}

TEST_F(ImageTest, TheLayoutIsTheDocumentedOne) {
  const uint8_t colours[] = {1, 2, 3, 4, 5};
  // Row 7 gets five colours and row 8 stays black. Five pixels need 3 bytes, so the low half of
  // the third is padding and reads 0: 0x50. The two header words are stored low byte first.
  for (int x = 0; x < 5; ++x) putpixel(x, 7, colours[x]);
  std::vector<uint8_t> image(imagesize(0, 7, 4, 8));
  getimage(0, 7, 4, 8, image.data());
  // Width - 1 and height - 1, then rows of 3 bytes, the left pixel in the high bits.
  const uint8_t expected[] = {4, 0, 1, 0, 0x12, 0x34, 0x50, 0x00, 0x00, 0x00};
  ASSERT_EQ(image.size(), sizeof expected);
  EXPECT_EQ(std::memcmp(image.data(), expected, sizeof expected), 0);
}

TEST_F(ImageTest, OffScreenPixelsReadAsZeroAndAreNotWritten) {
  setfillstyle(SOLID_FILL, LIGHTBLUE);
  bar(0, 0, 639, 479);
  std::vector<uint8_t> image(imagesize(-2, -2, 1, 1));
  getimage(-2, -2, 1, 1, image.data());
  // Rows of 4 pixels, 2 bytes: two off-screen rows, then two with 2 off-screen pixels.
  const uint8_t expected[] = {3, 0, 3, 0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x99, 0x00, 0x99};
  ASSERT_EQ(image.size(), sizeof expected);
  EXPECT_EQ(std::memcmp(image.data(), expected, sizeof expected), 0);

  setfillstyle(SOLID_FILL, WHITE);
  bar(0, 0, 3, 3);
  std::vector<uint8_t> white(imagesize(0, 0, 3, 3));
  getimage(0, 0, 3, 3, white.data());
  // Clears the blue and white left by the steps above, so the count below sees only what putimage
  // draws.
  cleardevice();
  const std::pair<int, int> spots[] = {{637, 477},     {-2, -2},  {-32768, -32768},
                                       {32767, 32767}, {-4, 100}, {640, 100}};
  for (auto [x, y] : spots) putimage(x, y, white.data(), COPY_PUT);
  // The 4 x 4 image at (637, 477) has 3 columns and 3 rows on the screen, the one at (-2, -2) has
  // 2 and 2, and the other four spots have none: 9 + 4 = 13 pixels.
  EXPECT_EQ(lmd_test::count_colour(vga(), WHITE), 3 * 3 + 2 * 2);
  EXPECT_EQ(vga().pixel(637, 477), WHITE);
  EXPECT_EQ(vga().pixel(1, 1), WHITE);
}

TEST_F(ImageTest, PutimageOperations) {
  struct OpCase {
    int op;
    uint8_t expected;  // screen 1010 with image 0110
  };
  const OpCase ops[] = {{COPY_PUT, 0b0110},
                        {XOR_PUT, 0b1100},
                        {OR_PUT, 0b1110},
                        {AND_PUT, 0b0010},
                        {NOT_PUT, 0b1001}};
  putpixel(0, 0, 0b0110);
  std::vector<uint8_t> image(imagesize(0, 0, 0, 0));
  getimage(0, 0, 0, 0, image.data());
  for (const OpCase& c : ops) {
    // Must be set again for every operation, since each one overwrites the pixel that the next
    // combines with. XOR gives 1010 ^ 0110 = 1100; NOT_PUT ignores the screen and inverts the
    // image, 0110 to 1001.
    putpixel(5, 5, 0b1010);
    putimage(5, 5, image.data(), c.op);
    EXPECT_EQ(vga().pixel(5, 5), c.expected) << "op " << c.op;
  }
  putpixel(5, 5, 0b1010);
  // 5 is none of the five operations: the call reports grError and leaves the screen pixel as it
  // was.
  putimage(5, 5, image.data(), 5);
  EXPECT_EQ(graphresult(), grError);
  EXPECT_EQ(vga().pixel(5, 5), 0b1010);
}

}  // namespace
