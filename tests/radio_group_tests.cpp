/*
 * Builds radio groups and checks where their buttons lie, what is drawn, and how a click moves the
 * selection. The layout tests need no screen and compare rectangles; the drawing, click and
 * pointer tests run on the graphics fixture and read back single pixels, the speaker's log and the
 * mouse driver's call counts. A group takes coordinates relative to its parent, and handle_click
 * answers with the button's index plus one, or 0 for no hit. The selected button is painted in the
 * group's first colour and then given the second as its normal one, so what a later drawing shows
 * depends on the clicks before it.
 */
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "shell/input/keyboard_hooks.h"
#include "shell/input/mouse.h"
#include "shell/widgets/radio_group.h"
#include "tests/support/events.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/screen_region.h"
#include "tests/support/widget_rect.h"

namespace {

using namespace lmd;

using lmd_test::Rect;
using lmd_test::rect_of;

Event left_press(int16_t x, int16_t y) { return lmd_test::mouse_event(1, x, y); }
Event key_press(uint16_t code) { return lmd_test::key_event(code); }

// "0", "1", ... as long-lived label texts.
const char* const* number_labels() {
  // All the strings must be in place before any c_str() is taken: a growing vector moves them, and
  // a short string's characters move with it. Hence two statics, the pointers built from the
  // finished texts.
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    for (int i = 0; i < 60; ++i) t.push_back(std::to_string(i));
    return t;
  }();
  static const std::vector<const char*> pointers = [] {
    std::vector<const char*> p;
    for (const std::string& s : texts) p.push_back(s.c_str());
    return p;
  }();
  return pointers.data();
}

// Corners are inclusive, so {320, 210, 335, 222} is 16 pixels wide and 13 high.
struct LayoutCase {
  const char* name;
  Rect group;
  int16_t count, columns;
  std::vector<Rect> buttons;  // absolute
};

// The cells divide the group so that the last column and row end on its far edges. In the drive
// row the buttons start 26 pixels apart and reach 19 to the right: the seventh would start at 280
// + 6 * 26 = 436 and end at 455. Three options leave the other four places empty; they do not
// widen the buttons.
const LayoutCase LAYOUT_CASES[] = {
    {"antialiasing column",
     {320, 210, 335, 270},
     4,
     1,
     {{320, 210, 335, 222}, {320, 226, 335, 238}, {320, 242, 335, 254}, {320, 258, 335, 270}}},
    {"resolution column",
     {30, 275, 45, 370},
     6,
     1,
     {{30, 275, 45, 290},
      {30, 291, 45, 306},
      {30, 307, 45, 322},
      {30, 323, 45, 338},
      {30, 339, 45, 354},
      {30, 355, 45, 370}}},
    {"drive row, room for seven",
     {280, 125, 455, 165},
     3,
     7,
     {{280, 125, 299, 165}, {306, 125, 325, 165}, {332, 125, 351, 165}}},
    {"two columns, last row short",
     {0, 0, 100, 60},
     5,
     2,
     {{0, 0, 49, 18}, {51, 0, 100, 18}, {0, 21, 49, 39}, {51, 21, 100, 39}, {0, 42, 49, 60}}},
    {"one button", {10, 20, 40, 30}, 1, 3, {{10, 20, 18, 30}}},
};

TEST(RadioGroupLayoutTest, ButtonsFillTheGroupRowByRow) {
  for (const LayoutCase& c : LAYOUT_CASES) {
    SCOPED_TRACE(c.name);
    RadioGroup group(nullptr, c.group.x1, c.group.y1, c.group.x2, c.group.y2, c.count, c.columns,
                     number_labels(), PLACE_RIGHT, 0, YELLOW, CYAN, BLACK);
    // Stops here on a wrong count, since the loop below dereferences that many button pointers.
    ASSERT_EQ(group.option_count, c.count);
    EXPECT_EQ(rect_of(group), c.group);
    for (int i = 0; i < c.count; ++i)
      EXPECT_EQ(rect_of(*group.option_buttons[i]), c.buttons[i]) << "button " << i;
    // Slots past the last option must stay null.
    for (int i = c.count; i < RADIO_MAX_BUTTONS; ++i) EXPECT_EQ(group.option_buttons[i], nullptr);
  }
}

TEST(RadioGroupLayoutTest, ButtonsArePlacedInsideTheGroupsParent) {
  Panel parent(nullptr, 100, 50, 300, 200, 0, LIGHTGRAY, BLACK);
  RadioGroup group(&parent, 10, 10, 25, 70, 4, 1, number_labels(), PLACE_RIGHT, 0, YELLOW, CYAN,
                   BLACK);
  // The parent's corner (100, 50) is added to the group's (10, 10), giving (110, 60).
  EXPECT_EQ(rect_of(group), (Rect{110, 60, 125, 120}));
  EXPECT_EQ(rect_of(*group.option_buttons[0]), (Rect{110, 60, 125, 72}));
  // Rows are 16 apart, as in the antialiasing column: 60 + 3 * 16 = 108.
  EXPECT_EQ(rect_of(*group.option_buttons[3]), (Rect{110, 108, 125, 120}));
}

TEST(RadioGroupLayoutTest, EachButtonHasItsOwnCopyOfTheGroupsLabelSettings) {
  char first[] = "Off";
  char second[] = "On";
  const char* labels[] = {first, second};
  RadioGroup group(nullptr, 0, 0, 15, 40, 2, 1, labels, PLACE_BELOW, 1, YELLOW, CYAN, WHITE);
  // Overwriting the caller's texts after construction shows whether the buttons kept copies or the
  // caller's pointers.
  std::strcpy(first, "XX");
  std::strcpy(second, "YY");
  const char* expected[] = {"Off", "On"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const Button& button = *group.option_buttons[i];
    EXPECT_EQ(button.label, expected[i]);
    EXPECT_EQ(button.placement, PLACE_BELOW);
    EXPECT_EQ(button.engraved, 1);
    EXPECT_EQ(button.sunken, 0);
    EXPECT_EQ(button.fill_color, LIGHTGRAY) << "not the group's colours";
    EXPECT_EQ(button.text_color, BLACK);
    // The group itself is the parent of its buttons, not the group's own parent, which is null
    // here.
    EXPECT_EQ(button.parent, &group);
  }
  EXPECT_EQ(group.selected, 0);
  // The group's fill is the second colour, the normal one; the first, yellow, is kept for the
  // selected button.
  EXPECT_EQ(group.fill_color, CYAN);
  EXPECT_EQ(group.text_color, WHITE);
}

TEST(RadioGroupLayoutTest, CountAndColumnsAreHeldToWhatTheGroupCanHold) {
  // Sixty labels, no columns: fifty buttons in one column, the last on the bottom edge.
  RadioGroup many(nullptr, 0, 0, 15, 449, 60, 0, number_labels(), PLACE_RIGHT, 0, YELLOW, CYAN,
                  BLACK);
  // Must hold before slot 49 is touched below.
  ASSERT_EQ(many.option_count, RADIO_MAX_BUTTONS);
  EXPECT_EQ(many.option_buttons[49]->label, "49");
  EXPECT_EQ(rect_of(*many.option_buttons[0]), (Rect{0, 0, 15, 8}));
  // Fifty rows start 9 pixels apart: 49 * 9 = 441, and 8 more reach the bottom edge at 449.
  EXPECT_EQ(rect_of(*many.option_buttons[49]), (Rect{0, 441, 15, 449}));

  // No options and no labels: one unlabelled button over the whole group; nothing is read.
  const int16_t empty_counts[] = {0, -3};
  // A null label array makes any read of a label crash the test, and the columns of -2 must be
  // raised to one as well.
  for (int16_t count : empty_counts) {
    SCOPED_TRACE(count);
    RadioGroup none(nullptr, 5, 5, 20, 20, count, -2, nullptr, PLACE_RIGHT, 0, YELLOW, CYAN, BLACK);
    ASSERT_EQ(none.option_count, 1);
    EXPECT_EQ(none.option_buttons[0]->label, "");
    EXPECT_EQ(rect_of(*none.option_buttons[0]), (Rect{5, 5, 20, 20}));
  }

  // Columns so many that the row count would wrap in 16 bits: still one row.
  RadioGroup wide(nullptr, 0, 0, 175, 40, 3, 32767, number_labels(), PLACE_RIGHT, 0, YELLOW, CYAN,
                  BLACK);
  // Rounding the row count up the usual way would add 32766 to 3, and 32769 is past the largest
  // int16_t. Only the vertical extent is checked, as so many columns leave no usable width in this
  // group.
  ASSERT_EQ(wide.option_count, 3);
  EXPECT_EQ(rect_of(*wide.option_buttons[0]).y1, 0);
  EXPECT_EQ(rect_of(*wide.option_buttons[0]).y2, 40);
}

class RadioGroupDrawTest : public lmd_test::GraphicsTest {
 protected:
  // Fills the whole screen with one known colour, so that any pixel still showing it was not drawn
  // on.
  void paint_screen(uint8_t colour) {
    setfillstyle(SOLID_FILL, colour);
    bar(0, 0, 639, 479);
  }
};

TEST_F(RadioGroupDrawTest, DrawsEveryButtonRaisedAndLeavesTheRestOfTheGroup) {
  paint_screen(BLUE);
  RadioGroup drives(nullptr, 280, 125, 455, 165, 3, 7, number_labels(), PLACE_CENTER, 0, YELLOW,
                    CYAN, BLACK);
  drives.draw();
  // The left edges follow from the 26-pixel step of the layout table's drive row.
  const int lefts[] = {280, 306, 332};
  for (int left : lefts) {
    SCOPED_TRACE(left);
    // White at the top left and black at the bottom right are the two edges of a raised button.
    EXPECT_EQ(at(left, 125), WHITE);
    EXPECT_EQ(at(left + 19, 165), BLACK);
    // Three pixels in from the left edge keeps clear of the centred label.
    EXPECT_EQ(at(left + 3, 130), LIGHTGRAY) << "face";
    EXPECT_EQ(at(left + 20, 145), BLUE) << "gap";
  }
  // This point is inside the fifth of the seven places and the next one is the last pixel of the
  // seventh; neither place has a button.
  EXPECT_EQ(at(400, 145), BLUE) << "the empty end of the row";
  EXPECT_EQ(at(455, 165), BLUE);
}

TEST_F(RadioGroupDrawTest, CaptionSitsInABoxOnTheFramesTopEdge) {
  paint_screen(BLUE);
  RadioGroup::draw_caption(nullptr, 310, 190, 450, 280, "Antialiasing", YELLOW);

  struct Pixel {
    int x, y;
    uint8_t colour;
    const char* what;
  };
  // The box starts 4 pixels right of the frame's corner, at 314, and ends at 314 + 12 characters *
  // 8 + 4 = 414. It reaches 5 rows above and below the top edge at 190. The points come in
  // neighbouring pairs, one inside and one outside, to pin each border to the pixel.
  const Pixel pixels[] = {
      {320, 240, DARKGRAY, "frame fill"},
      {310, 280, BLACK, "outline, bottom left"},
      {450, 230, BLACK, "outline, right"},
      {420, 190, BLACK, "outline right of the box"},
      {313, 190, BLACK, "outline left of the box"},
      {314, 190, DARKGRAY, "box over the outline"},
      {314, 185, DARKGRAY, "box top left"},
      {414, 195, DARKGRAY, "box bottom right"},
      {414, 185, DARKGRAY, "box top right"},
      {415, 185, BLUE, "right of the box"},
      {313, 185, BLUE, "left of the box"},
      {314, 184, BLUE, "above the box"},
      {414, 190, DARKGRAY, "box end on the outline"},
      {415, 190, BLACK, "outline after the box"},
  };
  for (const Pixel& p : pixels)
    EXPECT_EQ(at(p.x, p.y), p.colour) << p.what << " at (" << p.x << ", " << p.y << ")";

  // The caption is the text written from (317, 190) centred vertically: its 8-pixel cells
  // span rows 186..193.
  std::vector<uint8_t> drawn = lmd_test::screen_pixels(vga());
  // The caption's screen has to be copied before this, because the reference text is written to
  // the same screen.
  cleardevice();
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(YELLOW);
  outtextxy(317, 186, "Antialiasing");
  int caption_pixels = 0;
  for (int i = 0; i < pc::SCREEN_WIDTH * pc::SCREEN_HEIGHT; ++i) {
    // Only yellow is compared, in both directions: a missing text pixel fails and so does a stray
    // one. The frame and box colours do not matter here.
    const bool expected = vga().pixels()[i] == YELLOW;
    caption_pixels += expected;
    // An assertion rather than an expectation, so a shifted caption gives one message and not
    // thousands.
    ASSERT_EQ(drawn[i] == YELLOW, expected)
        << "at (" << i % pc::SCREEN_WIDTH << ", " << i / pc::SCREEN_WIDTH << ")";
  }
  // Two blank screens would agree as well, so some text must have been found.
  EXPECT_GT(caption_pixels, 0);
}

// The buttons' text is black whatever the group's own text colour: the selection drawing
// too gives its label a black shadow.
TEST_F(RadioGroupDrawTest, ASelectedButtonsLabelKeepsItsBlackShadow) {
  paint_screen(BLUE);
  // White text for the group makes the difference visible: a shadow taken from the group's colour
  // would leave no black pixels beside the button.
  RadioGroup group(nullptr, 320, 210, 335, 270, 4, 1, number_labels(), PLACE_RIGHT, 0, YELLOW, CYAN,
                   WHITE);
  group.draw();
  // Row 248 lies in the third button, 242 to 254, and the answer is its index 2 plus one.
  ASSERT_EQ(group.handle_click(left_press(327, 248)), 3);
  const Button& selected = *group.option_buttons[2];
  EXPECT_EQ(selected.text_color, BLACK);
  int shadow = 0, face = 0;
  // Scans the button's own rows just right of its edge at 335, where the label stands on blue, so
  // black and white pixels there can come only from the label.
  for (int y = 242; y <= 254; ++y)
    for (int x = 336; x < 380; ++x) {
      shadow += at(x, y) == BLACK;
      face += at(x, y) == WHITE;
    }
  EXPECT_GT(shadow, 0) << "the label \"2\" has a black shadow";
  EXPECT_GT(face, 0) << "and a white face";
}

TEST_F(RadioGroupDrawTest, CaptionFrameIsPlacedInsideTheParent) {
  // The parent is never drawn; it only supplies the origin, which turns the frame into 110..150
  // both ways.
  Panel parent(nullptr, 100, 100, 300, 300, 0, LIGHTGRAY, BLACK);
  paint_screen(BLUE);
  RadioGroup::draw_caption(&parent, 10, 10, 50, 50, "A", WHITE);
  EXPECT_EQ(at(110, 150), BLACK) << "outline at the absolute corner";
  EXPECT_EQ(at(130, 130), DARKGRAY);
  EXPECT_EQ(at(114, 105), DARKGRAY) << "box";
  // One character gives 114 + 8 + 4 = 126, the same sum as for the longer caption.
  EXPECT_EQ(at(126, 115), DARKGRAY) << "box end for one character";
  EXPECT_EQ(at(127, 105), BLUE);
  // Just past the box the outline shows again on the frame's top edge.
  EXPECT_EQ(at(127, 110), BLACK);
}

// The antialiasing column: the selection yellow, the normal colour cyan. Before every step
// the screen is painted magenta, so a button that shows its face colour was drawn by it.
class RadioGroupClickTest : public lmd_test::GraphicsTest {
 protected:
  static constexpr uint8_t UNTOUCHED = MAGENTA;
  // Middle rows of the four buttons, 210 + 6 and then every 16. The labels stand to the right, so
  // the centre of a button shows its bare face.
  static constexpr int CENTRES_Y[] = {216, 232, 248, 264};

  // The group is a member and already exists when this runs; only its drawing waits for the base
  // class to set up the screen.
  void SetUp() override {
    lmd_test::GraphicsTest::SetUp();
    group.draw();
  }

  // LABELS is declared further down, which a default member initializer may use because the class
  // counts as complete there.
  RadioGroup group{nullptr, 320, 210, 335, 270, 4, 1, LABELS, PLACE_RIGHT, 0, YELLOW, CYAN, BLACK};

 private:
  static constexpr const char* LABELS[] = {"None", "Low", "Medium", "High"};
};

struct ClickStep {
  const char* what;
  Event event;
  // What handle_click returns: the button's index plus one, or 0 when no button was hit.
  int16_t result;
  int16_t selected;
  std::array<uint8_t, 4> faces;  // the face colour of each button afterwards
};

TEST_F(RadioGroupClickTest, ClicksSelectFlashAndRepaint) {
  const uint8_t M = UNTOUCHED;
  // The steps share one group, so their order matters. Button 0 is repainted light gray in the
  // first step because it was never chosen by a click and still has its first fill. Button 2 is
  // repainted cyan in the sixth, since being chosen changed its normal colour. Clicking the
  // selected button again repaints that one alone. The points (320, 242) and (335, 222) are
  // corners, which belong to the button.
  const ClickStep steps[] = {
      {"button 2 while 0 is selected", left_press(327, 248), 3, 2, {LIGHTGRAY, M, YELLOW, M}},
      {"between buttons", left_press(327, 224), 0, 2, {M, M, M, M}},
      {"outside the group", left_press(400, 300), 0, 2, {M, M, M, M}},
      {"on the label of button 1", left_press(350, 232), 0, 2, {M, M, M, M}},
      {"button 2 again, on its edge", left_press(320, 242), 3, 2, {M, M, YELLOW, M}},
      {"button 0, its corner", left_press(335, 222), 1, 0, {YELLOW, M, CYAN, M}},
      {"a key after a click on the group", key_press(0x0D), 0, 0, {M, M, M, M}},
  };
  for (const ClickStep& step : steps) {
    SCOPED_TRACE(step.what);
    // Wipes what the step before drew, otherwise an old face would pass for a new one.
    setfillstyle(SOLID_FILL, UNTOUCHED);
    bar(0, 0, 639, 479);
    // The log would otherwise still hold the tones of earlier steps.
    scope_->speaker().clear_log();

    EXPECT_EQ(group.handle_click(step.event), step.result);
    EXPECT_EQ(group.selected, step.selected);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(at(327, CENTRES_Y[i]), step.faces[i]) << "face of button " << i;

    std::vector<unsigned> tones;
    for (const pc::Tone& tone : scope_->speaker().log()) tones.push_back(tone.hz);
    if (step.result == 0) {
      // Counts the whole screen, so a repainted label or edge is noticed as well as a face.
      EXPECT_EQ(lmd_test::count_colour(vga(), UNTOUCHED), pc::SCREEN_WIDTH * pc::SCREEN_HEIGHT)
          << "nothing drawn";
      EXPECT_TRUE(tones.empty());
      // There is no chosen button after a miss: result - 1 would index slot -1.
      continue;
    }
    EXPECT_EQ(tones, (std::vector<unsigned>{500, 0, 400, 0})) << "the flash's two clicks";
    const Button& chosen = *group.option_buttons[step.result - 1];
    EXPECT_EQ(chosen.sunken, 0);
    EXPECT_EQ(chosen.fill_color, CYAN) << "back to the normal colour after its drawing";
    EXPECT_EQ(chosen.text_color, BLACK);
    EXPECT_EQ(at(chosen.x1, chosen.y1), WHITE) << "drawn raised";
    EXPECT_EQ(at(chosen.x2, chosen.y2), BLACK);
  }
}

TEST_F(RadioGroupClickTest, ASelectionSetFromOutsideTheGroupIsNotRepainted) {
  // -1 and 4 lie just outside the four options, and RADIO_MAX_BUTTONS just past the array. Slot 4
  // exists but holds null, so checking against the array's size alone would not be enough before
  // repainting the old button.
  const int16_t strays[] = {-1, 4, RADIO_MAX_BUTTONS, 32767};
  for (int16_t stray : strays) {
    SCOPED_TRACE(stray);
    group.selected = stray;
    // The click must still work and put a valid index back, whatever was there before.
    EXPECT_EQ(group.handle_click(left_press(327, 232)), 2);
    EXPECT_EQ(group.selected, 1);
    EXPECT_EQ(at(327, CENTRES_Y[1]), YELLOW);
  }
}

TEST_F(RadioGroupClickTest, DrawShowsNoButtonSelected) {
  ASSERT_EQ(group.handle_click(left_press(327, 248)), 3);
  group.draw();
  // Button 2 is cyan, not yellow: its fill went back to the normal colour after the click, and
  // draw() paints each button with its own fill without marking the selection.
  const uint8_t expected[] = {LIGHTGRAY, LIGHTGRAY, CYAN, LIGHTGRAY};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(at(327, CENTRES_Y[i]), expected[i]) << "button " << i;
}

// Buttons hide the pointer around their own drawing; the caption's frame and box leave it
// alone, as frames do.
class RadioGroupPointerTest : public lmd_test::GraphicsTest {
 protected:
  // The pointer has to be showing before the cases run, since each of them ends by checking that
  // it is still shown.
  void SetUp() override {
    lmd_test::GraphicsTest::SetUp();
    install_input();
    ASSERT_NE(input_mouse, nullptr);
    input_mouse->show();
  }
  void TearDown() override { remove_input(); }
};

TEST_F(RadioGroupPointerTest, OnlyTheButtonsHideThePointer) {
  RadioGroup group(nullptr, 320, 210, 335, 270, 4, 1, number_labels(), PLACE_RIGHT, 0, YELLOW, CYAN,
                   BLACK);
  struct Case {
    const char* what;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*run)(RadioGroup&);
    uint32_t pairs;  // of hide and show
  };
  // Four buttons at two pairs each make the 8 of draw(). All cases use the same group: the click
  // finds button 0 still selected and so has an old button to repaint, which a second click on the
  // same button would not.
  const Case cases[] = {
      {"draw: two for each button", [](RadioGroup& g) { g.draw(); }, 8},
      {"draw_caption",
       [](RadioGroup&) { RadioGroup::draw_caption(nullptr, 310, 190, 450, 280, "Show", WHITE); },
       0},
      {"a click on a button: its flash, the old one and the selected one drawn",
       [](RadioGroup& g) { g.handle_click(left_press(327, 248)); }, 8},
      {"a click between buttons", [](RadioGroup& g) { g.handle_click(left_press(327, 224)); }, 0},
  };
  const pc::MouseDriver& driver = scope_->mouse();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Functions 1 and 2 of the mouse driver show and hide the pointer. Differences are taken
    // because the counts already include the call made in SetUp.
    const uint32_t shows = driver.calls(1), hides = driver.calls(2);
    c.run(group);
    EXPECT_EQ(driver.calls(2) - hides, c.pairs);
    EXPECT_EQ(driver.calls(1) - shows, c.pairs);
    // Equal counts alone do not tell the order; the pointer must end up visible.
    EXPECT_TRUE(driver.pointer_shown());
  }
}

}  // namespace
