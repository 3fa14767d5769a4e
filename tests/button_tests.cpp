// The button: its one-pixel bevel edge around a flat face, the label and its shadow at
// every placement, and the flash seen on the screen and in the speaker's log on virtual
// time.
#include <string>
#include <vector>

#include "shell/input/keyboard_hooks.h"
#include "shell/input/mouse.h"
#include "shell/platform/dos.h"
#include "shell/platform/fonts.h"
#include "shell/widgets/button.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/screen_region.h"

namespace {

using namespace lmd;

constexpr uint8_t BACKGROUND = 1;

class ButtonTest : public lmd_test::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    clear();
  }
  void clear() {
    setfillstyle(SOLID_FILL, BACKGROUND);
    bar(0, 0, 639, 479);
  }
  std::vector<uint8_t> screen() { return lmd_test::screen_pixels(vga()); }
};

// A button is a panel whose inner bevel ring is painted over in the face colour: one
// pixel of edge, lit top and left.
uint8_t button_pixel(const Button& b, int x, int y) {
  const bool sunken = b.sunken == 1;
  if (y == b.y2 || x == b.x2) return sunken ? WHITE : BLACK;
  if (x == b.x1 || y == b.y1) return sunken ? BLACK : WHITE;
  return static_cast<uint8_t>(b.fill_color);
}

void expect_button(const std::vector<uint8_t>& screen, const Button& b) {
  int wrong = 0;
  for (int y = b.y1; y <= b.y2; ++y)
    for (int x = b.x1; x <= b.x2; ++x) {
      const uint8_t got = screen[y * pc::SCREEN_WIDTH + x], want = button_pixel(b, x, y);
      if (got != want && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int{got} << ", not "
                      << int{want};
    }
  EXPECT_EQ(wrong, 0) << "wrong pixels in the button";
}

TEST_F(ButtonTest, BevelEdgeAroundAFlatFace) {
  struct Case {
    uint16_t sunken;
    uint16_t fill;
  };
  for (Case c : {Case{0, LIGHTGRAY}, Case{1, LIGHTGRAY}, Case{2, CYAN}, Case{0, RED}}) {
    SCOPED_TRACE(::testing::Message() << "sunken " << c.sunken << " fill " << c.fill);
    clear();
    Button button(nullptr, 100, 80, 160, 110, "", 0, PLACE_CENTER, c.sunken, c.fill, BLACK);
    button.draw();
    const std::vector<uint8_t> now = screen();
    Button as_drawn(nullptr, 100, 80, 160, 110, "", 0, PLACE_CENTER, c.sunken == 1, c.fill, 0);
    expect_button(now, as_drawn);
    EXPECT_EQ(lmd_test::count_colour(vga(), BACKGROUND), 640 * 480 - 61 * 31)
        << "an empty label draws only the button";
  }
}

// The screen as the button without a label leaves it, with the label's shadow and face
// written over it: shadow ink one pixel right of and below the face ink.
std::vector<uint8_t> with_label(std::vector<uint8_t> screen, const std::string& label, int left,
                                int top, uint8_t face, uint8_t shadow) {
  auto ink = [&](int x, int y) {
    if (x < 0 || y < 0 || y >= 8 || x >= 8 * static_cast<int>(label.size())) return false;
    const auto& glyph = fonts::BITMAP_8X8[static_cast<uint8_t>(label[x / 8])];
    return (glyph[y] & (0x80 >> (x % 8))) != 0;
  };
  for (int y = top; y <= top + 8; ++y)
    for (int x = left; x <= left + 8 * static_cast<int>(label.size()); ++x) {
      uint8_t& pixel = screen[y * pc::SCREEN_WIDTH + x];
      if (ink(x - left, y - top))
        pixel = face;
      else if (ink(x - left - 1, y - top - 1))
        pixel = shadow;
    }
  return screen;
}

TEST_F(ButtonTest, LabelAndShadowAtEveryPlacement) {
  // A button at (320, 210)-(335, 222): anchor (327, 216); the label "Ab" is 16 x 8.
  struct Case {
    uint16_t placement;
    int left, top;  // of the face's first cell
  };
  const Case cases[] = {
      {PLACE_RIGHT, 343, 212},   // starts at x2 + 8 = 343, rows 212..219 centred on 216
      {PLACE_LEFT, 297, 212},    // ends at x1 - 8 = 312
      {PLACE_BELOW, 319, 224},   // its top at y2 + 2
      {PLACE_ABOVE, 319, 201},   // its bottom row at y1 - 2 = 208
      {PLACE_CENTER, 319, 212},  // on the face
  };
  for (const Case& c : cases) {
    for (uint16_t engraved : {0, 1, 7}) {
      SCOPED_TRACE(::testing::Message() << "placement " << c.placement << " engraved " << engraved);
      clear();
      Button bare(nullptr, 320, 210, 335, 222, "", engraved, c.placement, 0, LIGHTGRAY, RED);
      bare.draw();
      const std::vector<uint8_t> expected =
          engraved ? with_label(screen(), "Ab", c.left, c.top, RED, WHITE)
                   : with_label(screen(), "Ab", c.left, c.top, WHITE, RED);
      clear();
      Button button(nullptr, 320, 210, 335, 222, "Ab", engraved, c.placement, 0, LIGHTGRAY, RED);
      button.draw();
      EXPECT_TRUE(screen() == expected);
    }
  }
}

TEST_F(ButtonTest, PlacementZeroIsPinnedToThePixel) {
  // Full blocks make the ink the whole cell: face (343..350, 212..219), shadow one lower
  // and one to the right.
  Button button(nullptr, 320, 210, 335, 222, "\xDB", 0, PLACE_RIGHT, 0, LIGHTGRAY, RED);
  button.draw();
  EXPECT_EQ(at(342, 216), BACKGROUND);
  EXPECT_EQ(at(343, 212), WHITE);
  EXPECT_EQ(at(350, 219), WHITE);
  EXPECT_EQ(at(351, 220), RED);
  EXPECT_EQ(at(344, 220), RED);
  EXPECT_EQ(at(351, 213), RED);
  EXPECT_EQ(at(351, 212), BACKGROUND);
  EXPECT_EQ(at(343, 220), BACKGROUND);
  EXPECT_EQ(at(343, 211), BACKGROUND);
}

// Looks at the machine whenever the program gives it control during a flash: a Ctrl-C
// noted for the next service point reaches this handler, which notes another.
struct Observation {
  uint64_t at_us;
  uint8_t corner;  // the button's bottom-right pixel: white while pressed, black when up
  unsigned hz;
  bool operator==(const Observation&) const = default;
};

std::vector<Observation> observations;
const Button* observed = nullptr;

void observe() {
  pc::Machine& m = pc::machine();
  observations.push_back(Observation{m.timer().now_us(), m.vga().pixel(observed->x2, observed->y2),
                                     m.speaker().current_hz()});
  m.note_dos_break();
}

std::ostream& operator<<(std::ostream& out, const Observation& o) {
  return out << "{" << o.at_us << " us, corner " << int{o.corner} << ", " << o.hz << " Hz}";
}

TEST_F(ButtonTest, FlashPressesClicksWaitsReleasesAndClicksAgain) {
  Button button(nullptr, 320, 210, 335, 222, "Go", 0, PLACE_RIGHT, 0, LIGHTGRAY, BLACK);
  button.draw();
  observations.clear();
  observed = &button;
  setvect(0x23, observe);
  scope_->speaker().clear_log();
  const uint64_t t0 = scope_->timer().now_us();
  scope_->note_dos_break();
  button.flash();
  setvect(0x23, nullptr);

  EXPECT_EQ(
      scope_->speaker().log(),
      (std::vector<pc::Tone>{{t0, 500}, {t0 + 5'000, 0}, {t0 + 55'000, 400}, {t0 + 60'000, 0}}));
  EXPECT_EQ(observations,
            (std::vector<Observation>{
                {t0 + 5'000, WHITE, 500}, {t0 + 55'000, WHITE, 0}, {t0 + 60'000, BLACK, 400}}))
      << "pressed through the first click and the wait, raised for the second click";
  EXPECT_EQ(button.sunken, 0);
  Button raised(nullptr, 320, 210, 335, 222, "Go", 0, PLACE_RIGHT, 0, LIGHTGRAY, BLACK);
  const std::vector<uint8_t> after = screen();
  clear();
  raised.draw();
  EXPECT_TRUE(screen() == after) << "the flash ends with the button drawn raised";
}

TEST_F(ButtonTest, FlashWithAPointerHidesItForEachDrawOnly) {
  install_input();
  ASSERT_NE(input_mouse, nullptr);
  Button button(nullptr, 100, 100, 140, 120, "OK", 0, PLACE_CENTER, 0, LIGHTGRAY, BLACK);
  // Whether the driver shows the pointer while the flash waits.
  static std::vector<bool> shown;
  shown.clear();
  setvect(0x23, [] {
    shown.push_back(pc::machine().mouse().pointer_shown());
    pc::machine().note_dos_break();
  });
  scope_->note_dos_break();
  button.flash();
  setvect(0x23, nullptr);
  EXPECT_EQ(shown, (std::vector<bool>{true, true, true})) << "shown during every wait";
  remove_input();
}

}  // namespace
