// The INT 33h driver: services as a program calls them, and host changes becoming calls of
// the user handler with condition bits, buttons and pixel positions.
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "shell/platform/bios.h"

namespace {

using pc::MouseButton;
using pc::MouseRegisters;

// Plays both sides of the mouse driver: the program's, with INT 33h services issued through
// service(), and the host's, with mouse_moved and mouse_button on the machine. Service 0Ch joins
// the two by installing record(), which appends the registers of each call here, so a host change
// can be checked right after it is made. The vector outlives a single test and is therefore
// cleared before the calls that count. Each test begins with service 0, which puts the driver in a
// known state.
std::vector<MouseRegisters> calls;
void record(const MouseRegisters& regs) { calls.push_back(regs); }

// The driver writes its answer into the registers it was given, so the returned copy holds the
// results, and a register the service leaves alone keeps its input. The handler matters to service
// 0Ch.
MouseRegisters service(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0,
                       lmd::MouseUserHandler handler = nullptr) {
  MouseRegisters regs;
  regs.ax = ax;
  regs.cx = cx;
  regs.dx = dx;
  lmd::int33(regs, handler);
  return regs;
}

pc::MachineConfig config_with_mouse(bool installed) {
  pc::MachineConfig config = pc::headless_test_config();
  config.mouse_installed = installed;
  return config;
}

TEST(MouseDriverTest, ResetReportsTheDriverOnlyWhenOneIsInstalled) {
  {
    pc::MachineScope scope(config_with_mouse(true));
    MouseRegisters regs = service(0);
    EXPECT_EQ(regs.ax, 0xFFFF);
    // BX reports the number of buttons.
    EXPECT_EQ(regs.bx, 3);
    EXPECT_FALSE(scope->mouse().pointer_shown()) << "reset hides the pointer";
    MouseRegisters where = service(3);
    EXPECT_EQ(where.cx, 320) << "reset centres the pointer";
    EXPECT_EQ(where.dx, 240);
  }
  {
    pc::MachineScope scope(config_with_mouse(false));
    MouseRegisters regs = service(0);
    EXPECT_EQ(regs.ax, 0) << "nothing answers: AX stays 0";
    calls.clear();
    // Installing a handler must have no effect either, so the host changes below reach nobody.
    service(0x0C, 0x7F, 0, record);
    scope->mouse_moved(10, 10);
    scope->mouse_button(MouseButton::Left, true);
    EXPECT_TRUE(calls.empty());
  }
}

TEST(MouseDriverTest, EachHostChangeIsOneHandlerCallWithItsConditionAndButtons) {
  pc::MachineScope scope(config_with_mouse(true));
  service(0);
  // 7Fh selects all seven conditions: movement, then press and release of the left, right and
  // middle buttons.
  service(0x0C, 0x7F, 0, record);
  calls.clear();

  struct Step {
    const char* what;
    void (*act)(pc::Machine&);
    uint16_t ax, bx, x, y;
  };
  // The steps build on each other and cannot be reordered. BX holds the buttons after the change,
  // left 1, right 2, middle 4: right down with left still held gives 3, and left up then leaves 2.
  // The last step is clamped from 900,-5 to 639,0 and still counts as a move, because y changes.
  const std::vector<Step> steps = {
      {"move", [](pc::Machine& m) { m.mouse_moved(100, 50); }, 0x01, 0, 100, 50},
      {"left down", [](pc::Machine& m) { m.mouse_button(MouseButton::Left, true); }, 0x02, 1, 100,
       50},
      {"right down", [](pc::Machine& m) { m.mouse_button(MouseButton::Right, true); }, 0x08, 3, 100,
       50},
      {"move held", [](pc::Machine& m) { m.mouse_moved(639, 479); }, 0x01, 3, 639, 479},
      {"left up", [](pc::Machine& m) { m.mouse_button(MouseButton::Left, false); }, 0x04, 2, 639,
       479},
      {"right up", [](pc::Machine& m) { m.mouse_button(MouseButton::Right, false); }, 0x10, 0, 639,
       479},
      {"middle down", [](pc::Machine& m) { m.mouse_button(MouseButton::Middle, true); }, 0x20, 4,
       639, 479},
      {"middle up", [](pc::Machine& m) { m.mouse_button(MouseButton::Middle, false); }, 0x40, 0,
       639, 479},
      {"past the edge", [](pc::Machine& m) { m.mouse_moved(900, -5); }, 0x01, 0, 639, 0},
  };
  for (const Step& step : steps) {
    calls.clear();
    step.act(*scope);
    ASSERT_EQ(calls.size(), 1u) << step.what;
    EXPECT_EQ(calls[0].ax, step.ax) << step.what;
    EXPECT_EQ(calls[0].bx, step.bx) << step.what;
    EXPECT_EQ(calls[0].cx, step.x) << step.what;
    EXPECT_EQ(calls[0].dx, step.y) << step.what;
  }
  calls.clear();
  scope->mouse_button(MouseButton::Left, false);  // already up
  scope->mouse_moved(639, 0);                     // already there
  EXPECT_TRUE(calls.empty()) << "no change, no call";
}

TEST(MouseDriverTest, ConditionMaskSelectsTheCalls) {
  pc::MachineScope scope(config_with_mouse(true));
  service(0);
  service(0x0C, 0x02, 0, record);  // left presses only
  calls.clear();
  scope->mouse_moved(5, 5);
  scope->mouse_button(MouseButton::Left, true);
  scope->mouse_button(MouseButton::Left, false);
  // Of the conditions 01h, 02h and 04h raised above, only the press passes the mask.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].ax, 0x02);
  service(0);  // reset drops the handler
  calls.clear();
  // The button was released before, so this is a real press that the old mask would have let
  // through.
  scope->mouse_button(MouseButton::Left, true);
  EXPECT_TRUE(calls.empty());
}

TEST(MouseDriverTest, PositionRangeAndMotionServices) {
  pc::MachineScope scope(config_with_mouse(true));
  service(0);
  service(4, 700, 10);
  MouseRegisters where = service(3);
  EXPECT_EQ(where.cx, 639) << "set position is clamped to the range";
  EXPECT_EQ(where.dx, 10);

  service(7, 200, 100);  // reversed: swapped
  // Setting a range moves the pointer into it at once: 639,10 becomes 200,50.
  service(8, 50, 60);
  where = service(3);
  EXPECT_EQ(where.cx, 200);
  EXPECT_EQ(where.dx, 50);
  // Host positions are clamped as well: 0,479 ends at 100,60.
  scope->mouse_moved(0, 479);
  where = service(3);
  EXPECT_EQ(where.cx, 100);
  EXPECT_EQ(where.dx, 60);

  // Brings back the full range and the centre 320,240; within 100 to 200 the move to 330 could not
  // happen.
  service(0);
  // Read only to throw away the motion counted so far.
  service(0x0B);
  scope->mouse_moved(330, 240);  // 10 pixels right at 8 mickeys per 8 pixels
  MouseRegisters motion = service(0x0B);
  // The counts are signed, as movement to the left or up is negative.
  EXPECT_EQ(static_cast<int16_t>(motion.cx), 10);
  EXPECT_EQ(service(0x0B).cx, 0) << "the counters restart after each read";
}

TEST(MouseDriverTest, ShowAndHideSetWhatTheDisplayDraws) {
  pc::MachineScope scope(config_with_mouse(true));
  service(0);
  EXPECT_FALSE(scope->mouse().pointer_shown());
  service(1);
  EXPECT_TRUE(scope->mouse().pointer_shown());
  // A second show adds nothing to be undone, so one hide is enough, and one show after it brings
  // the pointer back.
  service(1);
  service(2);
  EXPECT_FALSE(scope->mouse().pointer_shown()) << "one hide hides however many shows came";
  service(1);
  EXPECT_TRUE(scope->mouse().pointer_shown());
}

}  // namespace
