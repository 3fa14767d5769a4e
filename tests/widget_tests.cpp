// The widget base and the panel: placement and margin, hit tests, the bevel by colour
// number, the frame, when the pointer is hidden, and the save-under with its one fatal end.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "shell/app/lifecycle.h"
#include "shell/input/event_queue.h"
#include "shell/input/key_codes.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/input/mouse.h"
#include "shell/platform/dos.h"
#include "shell/widgets/button.h"
#include "shell/widgets/frame.h"
#include "shell/widgets/heap_failure.h"
#include "shell/widgets/panel.h"
#include "shell/widgets/widget.h"
#include "tests/support/events.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/screen_region.h"
#include "tests/support/temp_drive.h"
#include "tests/support/widget_rect.h"

namespace {

using namespace lmd;

using lmd_test::Rect;
using lmd_test::rect_of;

// Children are given corners relative to their parent and store absolute ones. The button's 10,
// 10, 30, 25 under a parent at 100, 50 becomes 110, 60, 130, 75. A grandchild then adds only the
// button's stored corner, which already contains the panel's: 110 + 5 is 115, 60 + 5 is 65.
TEST(WidgetConstructionTest, ParentsOffsetTheRectangle) {
  Widget screen_child(nullptr, 10, 10, 30, 25, 1, 2);
  EXPECT_EQ(rect_of(screen_child), (Rect{10, 10, 30, 25})) << "a null parent is the screen";

  Panel parent(nullptr, 100, 50, 300, 200, 0, 7, 0);
  Button button(&parent, 10, 10, 30, 25, "OK", 0, PLACE_CENTER, 0, 7, 0);
  EXPECT_EQ(rect_of(button), (Rect{110, 60, 130, 75}));
  EXPECT_EQ(button.parent, &parent);

  Widget grandchild(&button, 5, 5, 9, 9, 1, 2);
  EXPECT_EQ(rect_of(grandchild), (Rect{115, 65, 119, 69})) << "offsets add up through the tree";
  EXPECT_EQ(rect_of(parent), (Rect{100, 50, 300, 200})) << "the parent is left alone";

  // The sum wraps in 16 bits: -32000 + 40000 is 8000 on the 16-bit screen.
  Widget far_parent(nullptr, -32000, 0, 0, 0, 1, 2);
  Widget wrapped(&far_parent, 30000, 0, 30001, 0, 1, 2);
  EXPECT_EQ(rect_of(wrapped), (Rect{-2000, 0, -1999, 0}));
}

struct MarginCase {
  Rect rect;
  int16_t margin;
};

// The expected margins follow 3 + ((x2 - x1) + (y2 - y1)) / 150, with the sum held in 16 signed
// bits and the division truncating toward zero. For 20, 30, 172, 51 the sum is 152 + 21 = 173,
// which gives 1 + 3 = 4. For -32000 to 32000 it wraps to -1536, which gives -10 + 3 = -7.
TEST(WidgetConstructionTest, MarginIsSixteenBitArithmeticOnTheCoordinatesAsPassed) {
  const MarginCase cases[] = {
      {{0, 0, 639, 479}, 10},             // the full screen
      {{20, 30, 172, 51}, 4},             // a field 152 x 21
      {{0, 0, 144, 15}, 4},               // a list row 144 x 15
      {{0, 0, 100, 40}, 3},               // sum 140
      {{0, 0, 110, 40}, 4},               // sum 150
      {{50, 50, 50, 50}, 3},              // one pixel
      {{400, 0, 0, 0}, 1},                // -400 / 150 truncates toward zero: -2
      {{0, 300, 0, 0}, 1},                // the same for y
      {{-32000, 0, 32000, 0}, -7},        // 64000 wraps to -1536 in 16 bits
      {{-20000, -20000, 20000, 0}, -33},  // 40000 wraps to -25536; plus 20000: -5536
  };
  // Each case is built twice, alone and under this parent, whose corner is not 0, 0, so the
  // child's stored coordinates differ from those passed in.
  Panel parent(nullptr, 17, 23, 600, 400, 0, 7, 0);
  for (const MarginCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rect);
    Widget alone(nullptr, c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2, 7, 0);
    EXPECT_EQ(alone.margin, c.margin);
    Widget child(&parent, c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2, 7, 0);
    EXPECT_EQ(child.margin, c.margin) << "a parent's offset does not change it";
  }
}

TEST(WidgetConstructionTest, StoresItsSettingsAndCopiesTheLabel) {
  // The seven numbers all differ, so two constructor arguments stored in each other's place would
  // show.
  Frame frame(nullptr, 1, 2, 3, 4, 5, 6, 14);
  EXPECT_EQ(frame.hit, 0);
  EXPECT_EQ(frame.fill_color, 5);
  EXPECT_EQ(frame.text_color, 6);
  EXPECT_EQ(frame.outline_color, 14);
  EXPECT_EQ(frame.saved_image, nullptr);

  char text[] = "F10 Render";
  Button button(nullptr, 0, 0, 10, 10, text, 1, PLACE_BELOW, 1, 7, 0);
  // The new text needs 8 bytes and the array has 11, so it fits. A button that kept the pointer
  // would now read "changed".
  std::strcpy(text, "changed");
  EXPECT_EQ(button.label, "F10 Render") << "the button keeps its own copy";
  EXPECT_EQ(button.engraved, 1);
  EXPECT_EQ(button.placement, PLACE_BELOW);
  EXPECT_EQ(button.sunken, 1);
  EXPECT_EQ(button.hit, 0);

  button.set_colors(4, 14);
  EXPECT_EQ(button.fill_color, 4);
  EXPECT_EQ(button.text_color, 14);
}

using lmd_test::key_event;
using lmd_test::mouse_event;

TEST(WidgetHitTest, EdgesAreInsideAndOnePixelOutIsNot) {
  // Both corners belong to the widget: x runs from 100 to 199 and y from 50 to 99.
  Widget widget(nullptr, 100, 50, 199, 99, 7, 0);
  struct Case {
    int16_t x, y;
    uint16_t hit;
  };
  const Case cases[] = {
      {100, 50, 1}, {199, 50, 1},  {100, 99, 1},   {199, 99, 1},   // the corners
      {150, 50, 1}, {150, 99, 1},  {100, 70, 1},   {199, 70, 1},   // the edges
      {99, 70, 0},  {200, 70, 0},  {150, 49, 0},   {150, 100, 0},  // one pixel out
      {99, 49, 0},  {200, 100, 0}, {-150, -70, 0}, {150, 70, 1},
  };
  // One widget serves the whole table, so a click outside must also clear the hit that an earlier
  // click inside left behind.
  for (const Case& c : cases) {
    // Another button held with the left one changes nothing.
    for (uint8_t buttons : {uint8_t{1}, uint8_t{3}, uint8_t{5}}) {
      // The answer is returned and also kept in hit; the two must agree after each click.
      EXPECT_EQ(widget.hit_test(mouse_event(buttons, c.x, c.y)), c.hit)
          << "(" << c.x << ", " << c.y << ") buttons " << int{buttons};
      EXPECT_EQ(widget.hit, c.hit);
    }
  }
}

// Only an event with the left button down decides anew. Whatever else arrives gets the answer kept
// in hit, which is 0 on a new widget.
TEST(WidgetHitTest, OtherEventsReturnThePreviousAnswer) {
  Widget widget(nullptr, 100, 50, 199, 99, 7, 0);
  struct Step {
    const char* what;
    Event event;
    uint16_t answer;
  };
  // The order of the steps matters, since each answer depends on the clicks before it. The left
  // click inside sets 1, which the next five events keep although three of them lie outside. The
  // left click outside sets 0, and the right button inside does not bring the 1 back.
  const Step steps[] = {
      {"a key on a new widget", key_event('a'), 0},
      {"the right button inside, new widget", mouse_event(2, 150, 70), 0},
      {"a left click inside", mouse_event(1, 150, 70), 1},
      {"a key", key_event(KEY_F10), 1},
      {"the right button outside", mouse_event(2, 10, 10), 1},
      {"a release outside", mouse_event(0, 10, 10), 1},
      {"the middle button outside", mouse_event(4, 10, 10), 1},
      {"an empty event", Event{}, 1},
      {"a left click outside", mouse_event(1, 10, 10), 0},
      {"the right button inside", mouse_event(2, 150, 70), 0},
      {"a key again", key_event(KEY_ESC), 0},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(widget.hit_test(step.event), step.answer) << step.what;
    EXPECT_EQ(widget.hit, step.answer) << step.what;
  }
}

class WidgetDrawTest : public lmd_test::GraphicsTest {
 protected:
  // Inside the rectangle every pixel is what `expected` says, outside it the background.
  void expect_rect(const Rect& r, uint8_t (*expected)(const Rect&, int, int, const void*),
                   const void* settings) {
    // The whole screen is scanned, not just the rectangle, so paint that spills over an edge
    // counts as well.
    int wrong = 0;
    for (int y = 0; y < pc::SCREEN_HEIGHT; ++y)
      for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
        const bool inside = r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
        // The pixel function is called for points inside the rectangle only, so it need not handle
        // others.
        const uint8_t want = inside ? expected(r, x, y, settings) : BACKGROUND;
        // The count goes up only on a mismatch, because && stops at a matching pixel. The first
        // five are reported one by one, the rest only in the total, so a wholly wrong screen does
        // not flood the log.
        if (at(x, y) != want && ++wrong <= 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int{at(x, y)} << ", not "
                        << int{want};
      }
    EXPECT_EQ(wrong, 0) << "wrong pixels";
  }

  void SetUp() override {
    // The base set-up comes first because clear() already draws.
    GraphicsTest::SetUp();
    clear();
  }
  void clear() {
    // The fill style stays at the background colour afterwards, so a widget that drew without
    // setting its own would come out as background and fail the check.
    setfillstyle(SOLID_FILL, BACKGROUND);
    bar(0, 0, 639, 479);
  }

  // None of the colours the pixel functions return is 9, so a pixel missed inside the rectangle or
  // painted outside it cannot match by chance.
  static constexpr uint8_t BACKGROUND = 9;
};

// Travels through expect_rect as a void pointer; panel_pixel casts it back, so the two must be
// used together.
struct BevelSettings {
  uint16_t sunken;
  uint8_t fill;
};

// A two-pixel bevel lit from the top left: the top and left edges `light` outside and grey
// inside, the bottom and right edges two pixels of `shadow`; a sunken panel swaps the two.
uint8_t panel_pixel(const Rect& r, int x, int y, const void* settings) {
  const auto& s = *static_cast<const BevelSettings*>(settings);
  const uint8_t shadow = s.sunken == 1 ? WHITE : BLACK;
  const uint8_t light = s.sunken == 1 ? BLACK : WHITE;
  // The tests run from the outside in and the first match wins. Here the shadow takes the two
  // corners it shares with the lit edges, bottom left and top right.
  if (y == r.y2 || x == r.x2) return shadow;
  // The second shadow line starts one pixel in, which mitres the corner. With the rectangle 40,
  // 30, 79, 59 the pixel (40, 58) is still light, while (41, 58) and (40, 59) are shadow.
  if ((y == r.y2 - 1 && x > r.x1) || (x == r.x2 - 1 && y > r.y1)) return shadow;
  if (x == r.x1 || y == r.y1) return light;
  if (x == r.x1 + 1 || y == r.y1 + 1) return LIGHTGRAY;
  return s.fill;
}

TEST_F(WidgetDrawTest, PanelBevelIsSunkenOnlyForOne) {
  const Rect r{40, 30, 79, 59};
  // 2 and 0xFFFF are not zero and yet must look like 0, which a plain truth test on the setting
  // would get wrong.
  for (BevelSettings s : {BevelSettings{0, CYAN}, BevelSettings{1, RED}, BevelSettings{2, YELLOW},
                          BevelSettings{0xFFFF, CYAN}}) {
    SCOPED_TRACE(::testing::Message() << "sunken " << s.sunken);
    // The panels share one rectangle, so without this a pixel the next draw missed could pass with
    // the colour of the panel before.
    clear();
    Panel panel(nullptr, r.x1, r.y1, r.x2, r.y2, s.sunken, s.fill, 14);
    panel.draw();
    BevelSettings as_drawn = s;
    if (as_drawn.sunken != 1) as_drawn.sunken = 0;
    expect_rect(r, panel_pixel, &as_drawn);
  }
}

uint8_t frame_pixel(const Rect& r, int x, int y, const void*) {
  return (x == r.x1 || x == r.x2 || y == r.y1 || y == r.y2) ? YELLOW : MAGENTA;
}

uint8_t fill_pixel(const Rect&, int, int, const void*) { return MAGENTA; }

TEST_F(WidgetDrawTest, FrameAndWidgetDraws) {
  const Rect r{200, 100, 260, 140};
  Frame frame(nullptr, r.x1, r.y1, r.x2, r.y2, MAGENTA, 0, YELLOW);
  frame.draw();
  expect_rect(r, frame_pixel, nullptr);

  // The frame's inside is magenta too and would hide a widget that drew nothing.
  clear();
  Widget widget(nullptr, r.x1, r.y1, r.x2, r.y2, MAGENTA, 0);
  widget.draw();
  expect_rect(r, fill_pixel, nullptr);
}

// Counts the mouse driver's show (service 1) and hide (service 2) calls.
class PointerTest : public WidgetDrawTest {
 protected:
  void SetUp() override {
    WidgetDrawTest::SetUp();
    install_input();
    // A fatal failure in SetUp keeps the test body from running, so the tests may use the mouse
    // without checking it again.
    ASSERT_NE(input_mouse, nullptr);
    ASSERT_TRUE(scope_->mouse().pointer_shown());
  }
  void TearDown() override { remove_input(); }

  // Running totals since the machine started; the tests compare differences, because the set-up
  // has made calls of its own.
  struct Calls {
    uint32_t shows, hides;
    bool operator==(const Calls&) const = default;
  };
  Calls calls() { return {scope_->mouse().calls(1), scope_->mouse().calls(2)}; }
  Calls since(const Calls& before) {
    Calls now = calls();
    return {now.shows - before.shows, now.hides - before.hides};
  }
};

TEST_F(PointerTest, DrawingOperationsHideThePointerWhereTheyShould) {
  Panel panel(nullptr, 100, 100, 200, 150, 0, CYAN, 0);
  Button button(nullptr, 300, 100, 340, 130, "Go", 0, PLACE_RIGHT, 0, LIGHTGRAY, BLACK);
  Frame frame(nullptr, 10, 10, 50, 50, 1, 2, 3);
  Widget widget(nullptr, 60, 10, 90, 50, 4, 5);
  struct Case {
    const char* what;
    // The lambdas capture nothing and so convert to a plain function pointer. Each takes all four
    // widgets, so that one type fits every row.
    void (*operation)(Panel&, Button&, Frame&, Widget&);
    uint32_t pairs;  // of hide and show
  };
  // The rows run in order on the same widgets: a restore needs the save above it, and the row with
  // nothing saved relies on the plain widget's restore just before. Around a save the hides merge
  // with those of the draw: panel and button count the same 1 and 2 as when drawn alone, while a
  // plain widget, whose draw leaves the pointer alone, still costs 1.
  const Case cases[] = {
      {"panel draw", [](Panel& p, Button&, Frame&, Widget&) { p.draw(); }, 1},
      // The bevel hides and shows it, then the face and label hide it again.
      {"button draw", [](Panel&, Button& b, Frame&, Widget&) { b.draw(); }, 2},
      {"frame draw", [](Panel&, Button&, Frame& f, Widget&) { f.draw(); }, 0},
      {"widget draw", [](Panel&, Button&, Frame&, Widget& w) { w.draw(); }, 0},
      {"fill", [](Panel&, Button&, Frame&, Widget& w) { w.fill(); }, 0},
      {"set_colors", [](Panel&, Button&, Frame&, Widget& w) { w.set_colors(3, 4); }, 0},
      // Hidden around getimage and the draw; the panel's own show ends it.
      {"save_screen of a panel", [](Panel& p, Button&, Frame&, Widget&) { p.save_screen(); }, 1},
      {"restore_screen of a panel", [](Panel& p, Button&, Frame&, Widget&) { p.restore_screen(); },
       1},
      {"save_screen of a button", [](Panel&, Button& b, Frame&, Widget&) { b.save_screen(); }, 2},
      {"restore_screen of a button", [](Panel&, Button& b, Frame&, Widget&) { b.restore_screen(); },
       1},
      {"save_screen of a plain widget", [](Panel&, Button&, Frame&, Widget& w) { w.save_screen(); },
       1},
      {"restore_screen of a plain widget",
       [](Panel&, Button&, Frame&, Widget& w) { w.restore_screen(); }, 1},
      {"restore_screen with nothing saved",
       [](Panel&, Button&, Frame&, Widget& w) { w.restore_screen(); }, 0},
      {"flash", [](Panel&, Button& b, Frame&, Widget&) { b.flash(); }, 4},
  };
  for (const Case& c : cases) {
    const Calls before = calls();
    c.operation(panel, button, frame, widget);
    EXPECT_EQ(since(before), (Calls{c.pairs, c.pairs})) << c.what;
    // Equal counts alone would not show the order; a show followed by a hide would also balance
    // but leave the pointer hidden.
    EXPECT_TRUE(scope_->mouse().pointer_shown()) << c.what << " leaves the pointer shown";
  }
}

TEST_F(PointerTest, WithoutAMouseDriverDrawingStillWorks) {
  remove_input();
  Panel panel(nullptr, 40, 30, 79, 59, 0, CYAN, 0);
  panel.draw();
  BevelSettings s{0, CYAN};
  expect_rect(Rect{40, 30, 79, 59}, panel_pixel, &s);
  // TearDown removes the input again, so the test hands it back installed, as SetUp left it.
  install_input();
}

// A screen of many colours, so that a restore that misses a pixel shows.
void paint_pattern() {
  // The product term makes the step between neighbours change from row to row: (1, 0) gets 7 and
  // (1, 1) gets 7 + 3 + 1 = 11. An image put back shifted or with rows missing therefore does not
  // match.
  for (int y = 0; y < pc::SCREEN_HEIGHT; ++y)
    for (int x = 0; x < pc::SCREEN_WIDTH; ++x) putpixel(x, y, (x * 7 + y * 3 + x * y) % 16);
}

std::vector<uint8_t> screen_copy(pc::Vga& vga) { return lmd_test::screen_pixels(vga); }

TEST_F(PointerTest, SaveDrawsTheWidgetAndRestorePutsBackEveryPixel) {
  // At 4 bits a pixel a full row of 640 takes 320 bytes. Rows 0 to 203 are 204 rows or 65,280
  // bytes, just under 64 KB; one more row makes 65,600, so the area has to be saved in pieces.
  const Rect cases[] = {
      {150, 150, 489, 250},  // the disk error box
      {0, 0, 639, 479},      // the whole screen, more than one image holds
      {0, 0, 639, 203},      // the most rows one full-width image holds, and one more
      {0, 0, 639, 204},     {-20, 470, 30, 500},  // partly off the screen
      {700, 10, 720, 20},                         // wholly off the screen
      {13, 17, 27, 30},                           // an odd width
  };
  for (const Rect& r : cases) {
    SCOPED_TRACE(::testing::Message() << r);
    paint_pattern();
    const std::vector<uint8_t> before = screen_copy(vga());
    {
      // The box is destroyed before the screens are compared, so its destructor must not draw
      // either.
      Button box(nullptr, r.x1, r.y1, r.x2, r.y2, "", 1, PLACE_CENTER, 0, LIGHTGRAY, BLACK);
      box.save_screen();
      // This holds for the box wholly off the screen as well: a save leaves an image even when no
      // pixel of it is visible.
      ASSERT_NE(box.saved_image, nullptr);
      // Colours can be read only where the corners are on the screen. The third point, 3 pixels
      // in, lies past the two-pixel bevel, on the face.
      if (r.x1 >= 0 && r.x2 <= 639 && r.y2 <= 479) {
        EXPECT_EQ(at(r.x1, r.y1), WHITE) << "the box is drawn, raised";
        EXPECT_EQ(at(r.x2, r.y2), BLACK);
        EXPECT_EQ(at(r.x1 + 3, r.y1 + 3), LIGHTGRAY);
      }
      box.restore_screen();
      EXPECT_EQ(box.saved_image, nullptr);
    }
    EXPECT_TRUE(screen_copy(vga()) == before) << "the screen is back pixel for pixel";
  }
}

TEST_F(PointerTest, CornersGivenTheOtherWayRoundAreSavedToo) {
  paint_pattern();
  const std::vector<uint8_t> before = screen_copy(vga());
  // A plain widget's draw is a bar, which takes its corners in either order.
  Widget box(nullptr, 600, 300, 400, 100, GREEN, 0);
  // The save has to put the corners in order itself: the area to keep is 400 to 600 across and 100
  // to 300 down, while x2 - x1 is -200 as passed.
  box.save_screen();
  EXPECT_EQ(at(400, 100), GREEN);
  EXPECT_EQ(at(600, 300), GREEN);
  EXPECT_EQ(at(500, 200), GREEN);
  box.restore_screen();
  EXPECT_TRUE(screen_copy(vga()) == before);
}

TEST_F(PointerTest, SaveUnderGivesItsBlockBackToTheFarHeap) {
  scope_->far_heap_free = 1'000'000;
  Panel box(nullptr, 150, 150, 489, 250, 0, LIGHTGRAY, BLACK);
  box.save_screen();
  // The area is 340 by 101 pixels. 340 pixels need 43 bytes in each of 4 planes, 172 a row, so
  // 17,372 bytes in all; the bound sits a little below that.
  EXPECT_LT(scope_->far_heap_free, 1'000'000u - 17'000u) << "the block holds the area";
  box.restore_screen();
  EXPECT_EQ(scope_->far_heap_free, 1'000'000u);
  box.save_screen();
  // A single restore follows the two saves and must bring the free count back to the full million.
  box.save_screen();  // the earlier block is not lost
  box.restore_screen();
  EXPECT_EQ(scope_->far_heap_free, 1'000'000u);
  {
    Panel forgotten(nullptr, 10, 10, 100, 100, 0, LIGHTGRAY, BLACK);
    forgotten.save_screen();
  }
  EXPECT_EQ(scope_->far_heap_free, 1'000'000u) << "a widget that goes frees what it held";
}

// Checked at process exit, after the heap failure has put the machine back.
struct HeapFailureExpectation {
  lmd::InterruptHandler critical_error_vector;
  lmd::InterruptHandler keyboard_vector;
  uint32_t mouse_resets;
  const char* stdout_path;
};
// Global because an atexit handler takes no arguments. The path is a borrowed pointer, which still
// holds at that time: exit() does not unwind the stack, so the caller's string is alive.
HeapFailureExpectation expected{};

void check_heap_failure_end() {
  // The MachineScope is a local of run_out_of_heap, and exit() does not destroy locals, so the
  // machine can still be examined here.
  pc::Machine& m = pc::machine();
  // Exit handlers run before exit() flushes the C streams, so the message is found only if it was
  // pushed out to the file before the exit began.
  std::FILE* out = std::fopen(expected.stdout_path, "rb");
  char text[128] = "";
  size_t n = out ? std::fread(text, 1, sizeof text - 1, out) : 0;
  text[n] = '\0';
  // The text must match in full, so extra output fails too. An unreadable file leaves the text
  // empty and fails the same way.
  const bool ok = std::strcmp(text, "Error: not enough heap space in save_screen().\n") == 0 &&
                  lmd::getvect(0x24) == expected.critical_error_vector &&
                  lmd::getvect(0x09) == expected.keyboard_vector && lmd::input_queue == nullptr &&
                  lmd::input_mouse == nullptr && !m.in_graphics() &&
                  m.mouse().calls(0) == expected.mouse_resets;
  // _Exit replaces the status that was on its way, which makes the death test fail. Calling exit()
  // again from inside a handler would be undefined.
  if (!ok) std::_Exit(99);
}

void stdout_to(const std::string& path) {
  // Text still buffered belongs to the old output; without the flush it would land in the file and
  // spoil the exact comparison.
  std::fflush(stdout);
  // Truncating matters because both programs of the first death test write to the same file, one
  // after the other.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ::dup2(fd, 1) < 0) std::_Exit(98);
  ::close(fd);
}

// Only its address counts: it lets the check tell whether the vector was put back or left alone.
void stand_in_critical_error_handler() {}

enum class Program { Shell, ToolkitAlone };

// The death test's child: a program set up as `program` is, out of far heap at a save.
void run_out_of_heap(Program program, const std::string& drive_root, const std::string& stdout_path,
                     const std::string& session_file = "") {
  pc::MachineConfig config = pc::headless_test_config();
  config.drives.mappings = {{'C', drive_root}};
  config.session_file = session_file;
  pc::MachineScope scope(config);
  // Read before the input is installed, because this is the vector the end has to restore.
  expected.keyboard_vector = lmd::getvect(0x09);
  expected.stdout_path = stdout_path.c_str();
  if (program == Program::Shell) {
    expected.critical_error_vector = lmd::getvect(0x24);
    lmd::start_shell();
    // As the shell's own handler replaces DOS's later in the start-up.
    lmd::setvect(0x24, stand_in_critical_error_handler);
  } else {
    lmd::set_heap_failure_cleanup(nullptr);
    lmd::reset_graphics_library();
    // The driver is registered before initgraph, which then uses the linked-in copy instead of
    // loading a driver file.
    lmd::registerbgidriver(lmd::EGAVGA_driver);
    int driver = VGA, mode = VGAHI;
    lmd::initgraph(&driver, &mode, "");
    lmd::install_input();
    lmd::setvect(0x24, stand_in_critical_error_handler);
    expected.critical_error_vector = stand_in_critical_error_handler;
  }
  // Taken after the set-up, whose own resets are in the count; the end must add exactly one.
  expected.mouse_resets = scope->mouse().calls(0) + 1;
  stdout_to(stdout_path);
  // Handlers run in reverse order of registration, so this one comes before any registered during
  // the set-up. What it checks must be restored before exit() is called.
  std::atexit(check_heap_failure_end);
  // Far less than the 17,372 bytes of pixels under the box below, so the save cannot get its
  // block.
  scope->far_heap_free = 1000;
  Button box(nullptr, 150, 150, 489, 250, "", 1, PLACE_CENTER, 0, 7, 0);
  box.save_screen();
  // Reached only if save_screen returns. The codes 97, 98 and 99 tell apart a save that came back,
  // an output that could not be redirected and a machine left in the wrong state.
  std::_Exit(97);
}

TEST(WidgetHeapFailureDeathTest, SaveScreenWithoutMemoryPutsTheMachineBackAndEndsWithOne) {
  lmd_test::TempDrive drive{"heap_failure"};
  const std::string stdout_path = (drive.root() / "stdout.txt").string();
  for (Program program : {Program::Shell, Program::ToolkitAlone}) {
    // The call runs in a child process, so its redirected output and altered machine do not reach
    // the tests that follow.
    EXPECT_EXIT(run_out_of_heap(program, drive.root().string(), stdout_path),
                testing::ExitedWithCode(1), "")
        << (program == Program::Shell ? "the shell" : "the toolkit alone");
  }
}

// Under the batch runner exit code 1 would make the start batch render: the same end with 0.
TEST(WidgetHeapFailureDeathTest, UnderTheBatchRunnerTheSameEndIsWithZero) {
  lmd_test::TempDrive drive{"heap_failure"};
  const std::string session = (drive.root() / "session").string();
  // The temporary stream is closed at the end of this statement, so the session file is complete
  // before the child starts.
  std::ofstream(session) << "LMD-SESSION 1\ncurrent=C\n";
  // The state checks at exit apply here as well: a wrong one would turn the 0 into 99.
  EXPECT_EXIT(run_out_of_heap(Program::Shell, drive.root().string(),
                              (drive.root() / "stdout.txt").string(), session),
              testing::ExitedWithCode(0), "");
}

}  // namespace
