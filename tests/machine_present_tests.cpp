// When the machine presents frames: what the program draws for host input is presented
// with that input's pointer at the program's next service point, with no frame of the
// moved pointer over the old picture before it, and a program that never idles still has
// every frame it draws presented. A display of the test's own sees every present and wait;
// its refresh interval is 0, so nothing here depends on time.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/display.h"
#include "pc/host/interrupt_signal.h"
#include "pc/machine.h"

namespace {

constexpr int SPOT = 5 * pc::SCREEN_WIDTH + 600;  // a pixel the test's program draws

struct Shown {
  uint8_t spot = 0;
  bool pointer = false;
  int x = 0, y = 0;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << "{spot " << int{s.spot} << ", pointer " << (s.pointer ? "shown" : "hidden")
             << " at " << s.x << "," << s.y << "}";
}

enum class Host { Key, Move, Click };
struct HostEvent {
  Host kind;
  int x = 0, y = 0;
};

// What the display saw, in order: frames presented and the timeouts of waits.
struct Log {
  std::vector<Shown> frames;
  std::vector<uint64_t> waits;
  std::vector<HostEvent> pending;  // handed to the machine at the next poll
  bool move_at_every_poll = false;
  int polls = 0;
};

class LoggingDisplay final : public pc::Display {
 public:
  explicit LoggingDisplay(Log& log) : log_(log) {}
  void present(const pc::Vga& vga, const pc::PointerState& pointer) override {
    log_.frames.push_back({vga.pixels()[SPOT], pointer.shown, pointer.x, pointer.y});
  }
  void poll_input(pc::HostInput& input) override {
    ++log_.polls;
    if (log_.move_at_every_poll) input.mouse_moved(10 + log_.polls, 20);
    for (const HostEvent& e : log_.pending) {
      switch (e.kind) {
        case Host::Key:
          input.scan_code(0x50);
          input.scan_code(0xD0);
          break;
        case Host::Move:
          input.mouse_moved(e.x, e.y);
          break;
        case Host::Click:
          input.mouse_moved(e.x, e.y);
          input.mouse_button(pc::MouseButton::Left, true);
          input.mouse_button(pc::MouseButton::Left, false);
          break;
      }
    }
    log_.pending.clear();
  }
  void wait_input(uint64_t timeout_us) override { log_.waits.push_back(timeout_us); }
  uint64_t refresh_interval_us() const override { return 0; }

 private:
  Log& log_;
};

// A machine in graphics mode on the logging display, the pointer shown at 320,240 and its
// first frame presented.
struct Rig {
  explicit Rig(pc::TimeMode time, pc::VideoMode video = pc::VideoMode::Headless)
      : scope(config(time, video)) {
    scope->enter_graphics(std::make_unique<LoggingDisplay>(log));
    pc::MouseRegisters regs;
    regs.ax = 0;
    scope->mouse().int33(regs);
    regs.ax = 1;
    scope->mouse().int33(regs);
    scope->service();
  }
  static pc::MachineConfig config(pc::TimeMode time, pc::VideoMode video) {
    pc::MachineConfig c = pc::headless_test_config();
    c.time = time;
    c.video = video;
    return c;
  }
  void draw(uint8_t colour) {
    scope->vga().pixels()[SPOT] = colour;
    scope->vga().mark_changed();
  }
  Log log;
  pc::MachineScope scope;
};

struct InputCase {
  const char* name;
  std::vector<HostEvent> input;
  bool program_draws;
  Shown answer;  // the one frame presented for the input
};

TEST(MachinePresentTest, InputIsPresentedOnceWithWhatTheProgramDrewForIt) {
  const Shown start{0, true, 320, 240};
  const std::vector<InputCase> cases = {
      {"key", {{Host::Key}}, true, {9, true, 320, 240}},
      {"click with the pointer at rest", {{Host::Click, 320, 240}}, true, {9, true, 320, 240}},
      {"click that moves the pointer", {{Host::Click, 100, 70}}, true, {9, true, 100, 70}},
      {"move that the program does not draw for",
       {{Host::Move, 100, 70}},
       false,
       {0, true, 100, 70}},
      {"move then click elsewhere",
       {{Host::Move, 50, 50}, {Host::Click, 100, 70}},
       true,
       {9, true, 100, 70}},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(pc::TimeMode::Virtual);
    ASSERT_EQ(rig.log.frames, std::vector<Shown>{start});
    rig.log.pending = c.input;
    rig.scope->idle();
    EXPECT_EQ(rig.log.frames, std::vector<Shown>{start})
        << "the idle that delivered the input presented before the program could answer it";
    if (c.program_draws) rig.draw(9);
    rig.scope->idle();
    EXPECT_EQ(rig.log.frames, (std::vector<Shown>{start, c.answer}));
    rig.scope->idle();
    EXPECT_EQ(rig.log.frames, (std::vector<Shown>{start, c.answer}))
        << "nothing changed, nothing presented";
  }
}

// Each service point presents what the program drew before it, also while input arrives
// at every one of them and the program never idles.
TEST(MachinePresentTest, AProgramThatNeverIdlesHasEachOfItsFramesPresented) {
  for (bool through_delay : {false, true}) {
    SCOPED_TRACE(through_delay ? "delay" : "service");
    Rig rig(pc::TimeMode::Virtual);
    rig.log.move_at_every_poll = true;
    for (uint8_t colour = 1; colour <= 4; ++colour) {
      rig.draw(colour);
      if (through_delay)
        rig.scope->delay_ms(1);
      else
        rig.scope->service();
      ASSERT_EQ(rig.log.frames.size(), colour + 1u);
      EXPECT_EQ(rig.log.frames.back().spot, colour);
    }
  }
}

TEST(MachinePresentTest, IdleWaitsOnlyWhenNoInputCameWhileTheProgramWorked) {
  Rig rig(pc::TimeMode::Real);
  rig.log.pending = {{Host::Key}};
  rig.scope->idle();
  EXPECT_TRUE(rig.log.waits.empty()) << "the key was there: the program must not wait a tick";
  EXPECT_TRUE(rig.scope->keyboard().key_waiting());
  rig.scope->idle();
  ASSERT_EQ(rig.log.waits.size(), 1u);
  EXPECT_GT(rig.log.waits[0], 0u) << "nothing came, nothing to present: the idle waits";
}

// Nothing needs a wake while nothing happens: the tick count is worked out when it is read.
// Headless the wait lasts until a signal; a window looks in twice a second.
TEST(MachinePresentTest, AnIdleWithNothingDueSleepsUntilInputComes) {
  struct Case {
    pc::VideoMode video;
    uint64_t longest_wait;
  };
  for (const Case& c :
       {Case{pc::VideoMode::Headless, pc::NO_DEADLINE_US}, Case{pc::VideoMode::Window, 500000}}) {
    Rig rig(pc::TimeMode::Real, c.video);
    rig.scope->idle();
    ASSERT_EQ(rig.log.waits.size(), 1u);
    EXPECT_EQ(rig.log.waits[0], c.longest_wait);
  }
}

// A delay on real time: the pointer moved at one of its service points is presented at
// the next, with no sleep in between while that frame may be presented.
TEST(MachinePresentTest, ADelayDoesNotSleepPastAMovedPointer) {
  Rig rig(pc::TimeMode::Real);
  rig.log.pending = {{Host::Move, 100, 70}};
  rig.scope->delay_ms(5);
  ASSERT_EQ(rig.log.frames.size(), 2u);
  EXPECT_EQ(rig.log.frames[1], (Shown{0, true, 100, 70}));
  ASSERT_FALSE(rig.log.waits.empty());
  EXPECT_EQ(rig.log.waits[0], 0u) << "a frame was due";
}

}  // namespace
