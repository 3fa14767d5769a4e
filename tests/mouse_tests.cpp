// The Mouse object over the virtual INT 33h driver, and mouse_handler's events with its
// double-click rule on virtual time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "shell/input/event_queue.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/input/mouse.h"

namespace {

using lmd::MouseRegs;

// Follows mouse changes from a driver callback through lmd::mouse_handler into lmd::input_queue,
// and checks the lmd::Mouse object against the driver's own state and call counts. The fixture's
// callback() moves the clock, calls the handler and takes the resulting event out again; the
// double-click cases are runs of such callbacks, tied together by the timer and by what the
// handler remembers. The machine is a member of the fixture, so it exists before SetUp installs
// the input and is still there when TearDown removes it. The MouseTest cases need no queue and
// build a machine and a Mouse of their own.
class MouseHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lmd::install_input();
    ASSERT_NE(lmd::input_mouse, nullptr);
    // The tests give and expect pixels; the cell mode test switches this back to 0.
    lmd::input_mouse->pixel_coords = 1;
  }
  void TearDown() override { lmd::remove_input(); }

  // One driver callback after `ticks` timer ticks have passed.
  lmd::Event callback(uint32_t ticks, uint16_t ax, uint16_t bx, uint16_t x = 100, uint16_t y = 50) {
    // The clock moves first, so the handler sees the press at its new time.
    scope->timer().advance_ticks(ticks);
    MouseRegs regs;
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = x;
    regs.dx = y;
    lmd::mouse_handler(regs);
    lmd::Event event = lmd::input_queue->get_event();
    EXPECT_EQ(event.kind, lmd::EVENT_MOUSE);
    // This second read also proves the queue empty, so the next callback cannot pick up an old
    // event.
    EXPECT_EQ(lmd::input_queue->get_event().kind, lmd::EVENT_NONE) << "one event per callback";
    return event;
  }

  pc::MachineScope scope{pc::headless_test_config()};
};

// Conditions in AX, with the buttons BX holds after them.
struct Callback {
  uint32_t ticks;  // passed since the previous callback
  uint16_t ax;
  uint16_t bx;
};

constexpr Callback PRESS{0, 0x02, 1};
constexpr Callback RELEASE{0, 0x04, 0};
constexpr Callback MOVE{0, 0x01, 0};
constexpr Callback MOVE_HELD{0, 0x01, 1};
constexpr Callback RIGHT_PRESS{0, 0x08, 2};
constexpr Callback RIGHT_RELEASE{0, 0x10, 0};
// AX can carry several conditions at once: 01h for movement and 04h for the left release.
constexpr Callback RELEASE_MOVED{0, 0x05, 0};
Callback press_after(uint32_t ticks) { return {ticks, 0x02, 1}; }

struct DoubleClickCase {
  const char* name;
  std::vector<Callback> callbacks;
  std::vector<uint16_t> double_click;  // of each callback's event
};

TEST_F(MouseHandlerTest, DoubleClickRule) {
  // A second press counts when it comes 1 to 4 ticks after the first; 0 is too soon and 5 too
  // late. Between the two, a move with the button up or a right press cancels, while a move with
  // the button held does not. In the case of the third press the presses fall at ticks 0, 2 and 5,
  // and the last pairs with the second. Releases come in the same tick as their press, so these
  // cases do not show from which of the two the time is counted.
  const std::vector<DoubleClickCase> cases = {
      {"first press after start", {PRESS}, {0}},
      {"second press 1 tick later", {PRESS, RELEASE, press_after(1)}, {0, 0, 1}},
      {"second press 4 ticks later", {PRESS, RELEASE, press_after(4)}, {0, 0, 1}},
      {"second press 5 ticks later", {PRESS, RELEASE, press_after(5)}, {0, 0, 0}},
      {"second press in the same tick", {PRESS, RELEASE, press_after(0)}, {0, 0, 0}},
      {"a third quick press is one again",
       {PRESS, RELEASE, press_after(2), RELEASE, press_after(3)},
       {0, 0, 1, 0, 1}},
      {"movement after the release cancels", {PRESS, RELEASE, MOVE, press_after(1)}, {0, 0, 0, 0}},
      {"movement before the release does not",
       {PRESS, MOVE_HELD, RELEASE, press_after(1)},
       {0, 0, 0, 1}},
      {"a release reported with movement cancels",
       {PRESS, RELEASE_MOVED, press_after(1)},
       {0, 0, 0}},
      {"a right click between cancels",
       {PRESS, RELEASE, RIGHT_PRESS, RIGHT_RELEASE, press_after(1)},
       {0, 0, 0, 0, 0}},
      {"a right press between cancels",
       {PRESS, RELEASE, RIGHT_PRESS, press_after(1)},
       {0, 0, 0, 0}},
  };
  for (const DoubleClickCase& c : cases) {
    // Each case starts long after the last press of the one before.
    scope->timer().advance_ticks(100);
    std::vector<uint16_t> got;
    for (const Callback& cb : c.callbacks)
      got.push_back(callback(cb.ticks, cb.ax, cb.bx).mouse.double_click);
    // One flag for each callback, so moves and releases are checked to carry 0 as well.
    EXPECT_EQ(got, c.double_click) << c.name;
  }
}

TEST_F(MouseHandlerTest, NoDoubleClickAcrossMidnight) {
  // Two ticks before midnight, then 0.2 s on: the count has started again from 0.
  scope->timer().advance_us((24 - 9) * 3600ull * 1000000 - 110000);
  // A day has 1800B0h ticks, so this is at most three before the count restarts.
  EXPECT_GE(lmd::read_ticks(), 0x1800AD);
  callback(0, PRESS.ax, PRESS.bx);
  callback(0, RELEASE.ax, RELEASE.bx);
  // 200 ms is about 3.6 ticks, near enough for a double click on any other occasion. 110 ms of it
  // lead up to midnight and the other 90 ms make the new count about 1.
  scope->timer().advance_us(200000);
  ASSERT_LT(lmd::read_ticks(), 4u) << "midnight has passed";
  EXPECT_EQ(callback(0, PRESS.ax, PRESS.bx).mouse.double_click, 0);
}

TEST_F(MouseHandlerTest, EventsCarryButtonsPositionAndStamp) {
  // The handler passes no virtual time, so the event's stamp must equal this reading.
  uint32_t now = lmd::read_ticks();
  MouseRegs regs;
  regs.ax = 0x08;
  regs.bx = 0x0102;  // only the low byte is the button state
  regs.cx = 639;
  regs.dx = 479;
  lmd::mouse_handler(regs);
  // The stamp has to be read while the event is still in the ring, before get_event() takes it
  // out.
  EXPECT_EQ(lmd::input_queue->mouse_ring.front_stamp(), now);
  lmd::Event event = lmd::input_queue->get_event();
  EXPECT_EQ(event.kind, lmd::EVENT_MOUSE);
  EXPECT_EQ(event.mouse.buttons, 0x02);
  EXPECT_EQ(event.mouse.x, 639);
  EXPECT_EQ(event.mouse.y, 479);
  EXPECT_EQ(event.mouse.double_click, 0);
}

TEST_F(MouseHandlerTest, CellModeDividesByEight) {
  lmd::input_mouse->pixel_coords = 0;
  lmd::Event event = callback(0, MOVE.ax, MOVE.bx, 100, 50);
  // Division drops the remainder: 100 / 8 = 12 and 50 / 8 = 6.
  EXPECT_EQ(event.mouse.x, 12);
  EXPECT_EQ(event.mouse.y, 6);
  lmd::input_mouse->set_position(10, 5);
  // The driver itself stays in pixels, so cell 10,5 is set as 80,40 and divided again when read
  // back.
  EXPECT_EQ(scope->mouse().x(), 80);
  EXPECT_EQ(scope->mouse().y(), 40);
  int16_t x = 0, y = 0;
  lmd::input_mouse->get_position(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 5);
}

// The changes start at the host here, so the test also shows that install_input() put the handler
// into the driver. The events are left to gather and are read at the end in order: move, press,
// release, and a press 2 ticks later that is the double click.
TEST_F(MouseHandlerTest, TheDriversDoubleClickReachesTheQueue) {
  scope->mouse_moved(200, 100);
  scope->mouse_button(pc::MouseButton::Left, true);
  scope->mouse_button(pc::MouseButton::Left, false);
  scope->timer().advance_ticks(2);
  scope->mouse_button(pc::MouseButton::Left, true);
  std::vector<std::string> got;
  for (lmd::Event e = lmd::input_queue->get_event(); e.kind != lmd::EVENT_NONE;
       e = lmd::input_queue->get_event())
    got.push_back(std::to_string(e.mouse.buttons) + "/" + std::to_string(e.mouse.double_click) +
                  "@" + std::to_string(e.mouse.x) + "," + std::to_string(e.mouse.y));
  EXPECT_EQ(got,
            (std::vector<std::string>{"0/0@200,100", "1/0@200,100", "0/0@200,100", "1/1@200,100"}));
}

TEST(MouseTest, ShowAndHideAreNotCounted) {
  pc::MachineScope scope(pc::headless_test_config());
  lmd::Mouse mouse;
  mouse.reset();
  ASSERT_EQ(mouse.present, 1);
  mouse.show();
  mouse.show();
  mouse.hide();
  // calls(n) counts the requests for service n: 1 shows and 2 hides. The second show stops at the
  // Mouse object, which knows that the pointer is visible.
  EXPECT_EQ(scope->mouse().calls(1), 1u) << "the driver is asked once to show";
  EXPECT_EQ(scope->mouse().calls(2), 1u) << "and once to hide";
  EXPECT_FALSE(scope->mouse().pointer_shown());
  EXPECT_EQ(mouse.visible, 0);
  // One show undoes one driver hide: a second hide never reached the driver.
  mouse.hide();
  mouse.show();
  EXPECT_TRUE(scope->mouse().pointer_shown());
  EXPECT_EQ(mouse.visible, 1);
}

TEST(MouseTest, PixelModePassesPositionsAndRangesUnchanged) {
  pc::MachineScope scope(pc::headless_test_config());
  lmd::Mouse mouse;
  mouse.reset();
  mouse.pixel_coords = 1;
  mouse.set_range(10, 20, 300, 200);
  mouse.set_position(500, 5);
  int16_t x = 0, y = 0;
  mouse.get_position(x, y);
  // The range runs from 10,20 to 300,200, so 500,5 is pulled in to 300,20.
  EXPECT_EQ(x, 300) << "clamped to the range";
  EXPECT_EQ(y, 20);
  // One mickey per pixel on both axes. The driver's usual vertical ratio is 16 to 8, which would
  // double the vertical count.
  mouse.set_mickey_ratio(8, 8);
  scope->mouse_moved(100, 100);
  int16_t h = 0, v = 0;
  mouse.get_motion(h, v);
  // Measured from the clamped position: 100 - 300 = -200 and 100 - 20 = 80. Moves made by
  // set_position() are not counted.
  EXPECT_EQ(h, -200);
  EXPECT_EQ(v, 80);
  mouse.get_motion(h, v);
  EXPECT_EQ(h, 0) << "counts restart after each call";
}

TEST(MouseTest, WithoutADriverNothingIsCalledAndPositionsAreZero) {
  pc::MachineConfig config = pc::headless_test_config();
  config.mouse_installed = false;
  pc::MachineScope scope(config);
  lmd::Mouse mouse;
  mouse.reset();
  EXPECT_EQ(mouse.present, 0);
  mouse.show();
  EXPECT_EQ(mouse.visible, 0);
  mouse.set_position(10, 10);
  mouse.set_handler(lmd::ALL_MOUSE_CONDITIONS, lmd::mouse_handler);
  // Started at 5, so the zeros below must have been written by the calls.
  int16_t x = 5, y = 5, h = 5, v = 5;
  mouse.get_position(x, y);
  mouse.get_motion(h, v);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(scope->mouse().calls(0), 1u) << "only reset asks for the driver";
  // Service 0 is left out because reset() has to ask it to learn that there is no driver; after
  // that, present at 0 keeps the other methods from calling.
  for (uint16_t service = 1; service < 0x10; ++service)
    EXPECT_EQ(scope->mouse().calls(service), 0u) << "service " << service;
}

}  // namespace
