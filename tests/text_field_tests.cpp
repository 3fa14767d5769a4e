// TextField and ListRow drawing by colour number: the edge, the face, where the text goes,
// a long text running past the rectangle, and the pointer hidden around it all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/input/keyboard_hooks.h"
#include "shell/input/mouse.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/text_field.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/screen_region.h"

namespace {

using Screen = std::vector<uint8_t>;

class TextFieldTest : public lmd_test::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    lmd::install_input();
    ASSERT_NE(lmd::input_mouse, nullptr);
    lmd::input_mouse->show();
  }
  void TearDown() override { lmd::remove_input(); }

  Screen screen() { return lmd_test::screen_pixels(vga()); }
  void paint_screen(int colour) {
    lmd::setfillstyle(lmd::SOLID_FILL, colour);
    lmd::bar(0, 0, 639, 479);
  }
  // The pixels of `text` in `colour` drawn as show_text places it, on an empty screen.
  std::vector<int> text_pixels(int x, int y, const char* text, uint8_t colour) {
    Screen before = screen();
    paint_screen((colour + 1) % 16);
    lmd::settextjustify(lmd::LEFT_TEXT, lmd::CENTER_TEXT);
    lmd::settextstyle(lmd::DEFAULT_FONT, lmd::HORIZ_DIR, 0);
    lmd::setcolor(colour);
    lmd::outtextxy(x, y, text);
    std::vector<int> at = pixels_of(colour);
    std::copy(before.begin(), before.end(), vga().pixels());
    return at;
  }
  std::vector<int> pixels_of(uint8_t colour) {
    std::vector<int> at;
    for (int i = 0; i < pc::SCREEN_WIDTH * pc::SCREEN_HEIGHT; ++i)
      if (vga().pixels()[i] == colour) at.push_back(i);
    return at;
  }
};

struct EdgeCase {
  uint16_t sunken;
  uint8_t top_left;      // the top and left edges
  uint8_t bottom_right;  // the bottom and right edges
};

TEST_F(TextFieldTest, DrawsAOnePixelEdgeAroundAFlatFace) {
  const EdgeCase cases[] = {{0, 15, 0}, {1, 0, 15}, {2, 15, 0}};
  for (const EdgeCase& c : cases) {
    paint_screen(5);
    lmd::TextField field(nullptr, 100, 50, 160, 70, c.sunken, 8, 14);
    field.draw();
    const std::string name = "sunken " + std::to_string(c.sunken);
    EXPECT_EQ(at(100, 60), c.top_left) << name;
    EXPECT_EQ(at(130, 50), c.top_left) << name;
    EXPECT_EQ(at(100, 50), c.top_left) << name;
    EXPECT_EQ(at(160, 60), c.bottom_right) << name;
    EXPECT_EQ(at(130, 70), c.bottom_right) << name;
    EXPECT_EQ(at(160, 50), c.bottom_right) << name << ": the right edge reaches the top";
    EXPECT_EQ(at(100, 70), c.bottom_right) << name << ": the bottom edge reaches the left";
    // The ring paints over the bevel's inner lines, grey and shadow alike.
    for (auto [x, y] :
         {std::pair{101, 60}, {130, 51}, {159, 60}, {130, 69}, {101, 51}, {159, 69}, {130, 60}})
      EXPECT_EQ(at(x, y), 8) << name << " at " << x << "," << y;
    for (auto [x, y] : {std::pair{99, 60}, {161, 60}, {130, 49}, {130, 71}})
      EXPECT_EQ(at(x, y), 5) << name << ": outside at " << x << "," << y;
  }
}

TEST_F(TextFieldTest, ListRowIsAFlatBar) {
  lmd::ListRow row(nullptr, 40, 100, 200, 115, 3, 0);
  row.draw();
  EXPECT_EQ(lmd_test::ink_box(vga()), lmd_test::box_of(40, 100, 200, 115));
  EXPECT_EQ(lmd_test::count_colour(vga(), 3), 161 * 16);
}

TEST_F(TextFieldTest, ShowTextWritesFromTheMarginVerticallyCentred) {
  lmd::Widget parent(nullptr, 20, 30, 300, 200, 0, 0);
  // margin (60 + 20) / 150 + 3 = 3; centre 40 + 30 + 10 = 80.
  lmd::TextField field(&parent, 80, 40, 140, 60, 0, 8, 14);
  std::vector<int> expected = text_pixels(103, 80, "AbC", 14);
  ASSERT_FALSE(expected.empty());
  field.show_text("AbC");
  EXPECT_EQ(pixels_of(14), expected);
  EXPECT_EQ(at(100, 70), 15) << "drawn in its own look first";
  EXPECT_EQ(at(110, 71), 8);
}

// Neither kind of field clips: a text longer than the field runs on past its right edge,
// and a short text after it repaints the field but leaves the overflow beside it.
TEST_F(TextFieldTest, ALongTextRunsOnPastTheRightEdgeOfBothKinds) {
  const char* long_text = "A-NAME-MUCH-LONGER-THAN-THE-ROW.POV";
  const int x1 = 100, y1 = 100, x2 = 180, y2 = 115;
  lmd::ListRow row(nullptr, x1, y1, x2, y2, 3, 0);
  lmd::TextField field(nullptr, x1, y1, x2, y2, 0, 3, 0);
  for (lmd::TextField* shown : {static_cast<lmd::TextField*>(&row), &field}) {
    const char* kind = shown == &row ? "list row" : "text field";
    paint_screen(5);
    shown->show_text(long_text);
    int past_edge = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x2 + 1; x < pc::SCREEN_WIDTH; ++x) past_edge += at(x, y) == 0;
    EXPECT_GT(past_edge, 0) << kind << ": the text stops at the right edge";
    Screen overflow = screen();
    shown->show_text("AB");
    int kept = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x2 + 1; x < pc::SCREEN_WIDTH; ++x) {
        const int i = y * pc::SCREEN_WIDTH + x;
        ASSERT_EQ(vga().pixels()[i], overflow[i]) << kind << " at " << x << "," << y;
        kept += overflow[i] == 0;
      }
    EXPECT_EQ(kept, past_edge) << kind;
  }
}

struct RowCase {
  const char* name;
  int x1, y1, x2, y2;
  const char* text;
};

// A row writes its whole text from x1 + 3 on its centre line, whatever its size.
TEST_F(TextFieldTest, ListRowWritesItsWholeTextFromItsMarginOnItsCentreLine) {
  const RowCase cases[] = {
      {"short text", 100, 100, 180, 115, "CHESS.POV"},
      {"longer than nine cells", 100, 100, 174, 115, "ABCDEFGHIJ"},
      {"empty text", 100, 100, 180, 115, ""},
      {"narrower than one cell", 100, 100, 109, 115, "ABC"},
      {"lower than the font", 100, 100, 180, 106, "ABC"},
  };
  for (const RowCase& c : cases) {
    paint_screen(5);
    lmd::ListRow row(nullptr, c.x1, c.y1, c.x2, c.y2, 3, 0);
    row.draw();
    Screen expected = screen();
    for (int i : text_pixels(c.x1 + 3, c.y1 + (c.y2 - c.y1) / 2, c.text, 0)) expected[i] = 0;
    row.show_text(c.text);
    EXPECT_EQ(screen(), expected) << c.name;
  }
}

TEST_F(TextFieldTest, ThePointerIsShownAgainAfterEveryDrawing) {
  pc::MouseDriver& driver = scope_->mouse();
  lmd::TextField field(nullptr, 10, 10, 100, 30, 0, 8, 14);
  lmd::ListRow row(nullptr, 10, 40, 100, 55, 3, 0);
  // Hiding does not nest, so each drawing hides the pointer again after an inner one has
  // shown it: the bevel, then the ring; show_text once more for the text.
  struct Step {
    const char* name;
    void (*run)(lmd::TextField&, lmd::ListRow&);
    uint32_t pairs;  // of hide and show
  };
  const Step steps[] = {
      {"TextField draw", [](lmd::TextField& f, lmd::ListRow&) { f.draw(); }, 2},
      {"TextField show_text", [](lmd::TextField& f, lmd::ListRow&) { f.show_text("X"); }, 3},
      {"ListRow draw", [](lmd::TextField&, lmd::ListRow& r) { r.draw(); }, 1},
      {"ListRow show_text", [](lmd::TextField&, lmd::ListRow& r) { r.show_text("X"); }, 2},
  };
  for (const Step& step : steps) {
    const uint32_t shows = driver.calls(1), hides = driver.calls(2);
    step.run(field, row);
    EXPECT_EQ(driver.calls(2) - hides, step.pairs) << step.name << " hides the pointer";
    EXPECT_EQ(driver.calls(1) - shows, step.pairs) << step.name << " shows it again";
    EXPECT_TRUE(driver.pointer_shown()) << step.name;
  }
}

}  // namespace
