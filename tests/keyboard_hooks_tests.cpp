// The keyboard and break hooks through the virtual BIOS: scan codes raised on vector 9
// reach keyboard_handler, which chains to the BIOS and turns what it stored, or a change
// of the shift byte, into key events.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "pc/hardware/scan_codes.h"
#include "pc/machine.h"
#include "pc/script/key_names.h"
#include "shell/input/event_queue.h"
#include "shell/input/key_codes.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/input/mouse.h"
#include "shell/platform/bios.h"
#include "shell/platform/dos.h"

namespace {

// Drives the shell's keyboard, break and mouse hooks from the hardware side. The fixture builds a
// headless machine and installs the hooks; play turns key names into scan codes, and events
// empties the shell's queue into KeyEvent records that can be compared and printed. The tests with
// their own machine check instead that install_input and remove_input take over the interrupt
// vectors and give them back, also with no mouse driver there.
struct KeyEvent {
  // A character where the key has one, otherwise 0x100 plus the scan code: F10 has scan code 0x44
  // and gives 0x144. 0 stands for a change of the shift byte with no key.
  uint16_t code;
  // The shift byte at the time of the event; in the cases below 0x02 is left Shift, 0x04 Ctrl,
  // 0x08 Alt, 0x40 Caps Lock and 0x80 Insert.
  uint8_t shift;
  bool operator==(const KeyEvent&) const = default;
};

// Used by the test library when a comparison fails. The shift is widened to int because a uint8_t
// would print as a character.
std::ostream& operator<<(std::ostream& out, const KeyEvent& e) {
  return out << "{code 0x" << std::hex << e.code << ", shift 0x" << int{e.shift} << std::dec << "}";
}

class KeyboardHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lmd::install_input();
    ASSERT_NE(lmd::input_queue, nullptr);
    // last_shift lives for the whole program: bring it to this machine's shift byte.
    scope->scan_code(pc::make::LEFT_SHIFT | pc::make::RELEASE);
    // Throws away whatever the Shift release produced, so that each test starts with an empty
    // queue.
    events();
  }
  // Runs before the members are destroyed, so the hooks come off while the machine still exists.
  void TearDown() override { lmd::remove_input(); }

  // "+a" presses a, "-a" releases it, "a" does both.
  void play(const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
      // A bare name sets both flags, a sign only one of them. The first character is read without
      // a check, so a step must not be empty.
      bool press = step[0] != '-', release = step[0] != '+';
      std::string name = step[0] == '+' || step[0] == '-' ? step.substr(1) : step;
      auto key = pc::key_by_name(name);
      ASSERT_TRUE(key) << name;
      if (press) send(*key, true);
      if (release) send(*key, false);
    }
  }
  // An extended key sends its prefix as a scan code of its own, before the release as well as
  // before the press. The release code is the make code with the release bit added.
  void send(pc::PhysicalKey key, bool down) {
    if (key.extended) scope->scan_code(pc::make::EXTENDED_PREFIX);
    scope->scan_code(down ? key.make : static_cast<uint8_t>(key.make | pc::make::RELEASE));
  }
  // Takes events until the queue reports none, so a second call returns only what was made since.
  // An event that is not a key fails the test but is still recorded.
  std::vector<KeyEvent> events() {
    std::vector<KeyEvent> out;
    for (lmd::Event e = lmd::input_queue->get_event(); e.kind != lmd::EVENT_NONE;
         e = lmd::input_queue->get_event()) {
      EXPECT_EQ(e.kind, lmd::EVENT_KEY);
      out.push_back({e.key.code, e.key.shift});
    }
    return out;
  }

  // As a member it exists before SetUp installs the hooks and until after TearDown removes them.
  pc::MachineScope scope{pc::headless_test_config()};
};

struct KeyCase {
  const char* name;
  std::vector<std::string> steps;
  std::vector<KeyEvent> events;
};

TEST_F(KeyboardHooksTest, KeysAndShiftChangesBecomeKeyEvents) {
  // Written as numbers: they pin key_code, from which the named key codes are made.
  const std::vector<KeyCase> cases = {
      {"a, its release makes none", {"a"}, {{0x61, 0}}},
      {"F10", {"F10"}, {{0x144, 0}}},
      {"F9", {"F9"}, {{0x143, 0}}},
      {"Esc", {"Esc"}, {{27, 0}}},
      {"Enter", {"Enter"}, {{13, 0}}},
      {"left Shift", {"+Shift", "-Shift"}, {{0, 0x02}, {0, 0x00}}},
      {"Shift-a", {"+Shift", "a", "-Shift"}, {{0, 0x02}, {0x41, 0x02}, {0, 0x00}}},
      {"Caps Lock on, then off", {"CapsLock", "CapsLock"}, {{0, 0x40}, {0, 0x00}}},
      {"Caps Lock makes letters upper case",
       {"CapsLock", "a", "CapsLock"},
       {{0, 0x40}, {0x41, 0x40}, {0, 0x00}}},
      {"Insert: key then shift change, twice",
       {"Insert", "Insert"},
       {{0x152, 0x80}, {0, 0x80}, {0x152, 0x00}, {0, 0x00}}},
      {"Alt-E", {"+Alt", "e", "-Alt"}, {{0, 0x08}, {0x112, 0x08}, {0, 0x00}}},
      {"Alt-R", {"+Alt", "r", "-Alt"}, {{0, 0x08}, {0x113, 0x08}, {0, 0x00}}},
      {"Alt-P", {"+Alt", "p", "-Alt"}, {{0, 0x08}, {0x119, 0x08}, {0, 0x00}}},
      {"Ctrl-C arrives as character 3", {"+Ctrl", "c", "-Ctrl"}, {{0, 0x04}, {3, 0x04}, {0, 0}}},
      {"Ctrl-Break: only Ctrl's press and release",
       {"+Ctrl", "Break", "-Ctrl"},
       {{0, 0x04}, {0, 0}}},
      {"Ctrl-Break, then the next key as usual",
       {"+Ctrl", "Break", "-Ctrl", "F10"},
       {{0, 0x04}, {0, 0}, {0x144, 0}}},
      {"typematic repeats: one event each",
       {"+a", "+a", "+a", "+a", "-a"},
       {{0x61, 0}, {0x61, 0}, {0x61, 0}, {0x61, 0}}},
  };
  // The cases share one machine and run in order, so each has to bring the shift byte back to 0.
  // That is why Caps Lock and Insert are pressed twice.
  for (const KeyCase& c : cases) {
    play(c.steps);
    EXPECT_EQ(events(), c.events) << c.name;
    // Ctrl-Break sets the flag on its way, so finding 0 here shows that it was cleared again while
    // the keys were handled.
    EXPECT_EQ(lmd::break_pending, 0) << c.name;
    EXPECT_TRUE(scope->keyboard().buffer_empty()) << c.name << ": the BIOS buffer keeps a key";
  }
}

TEST_F(KeyboardHooksTest, EventsAreStampedWithTheTickCount) {
  uint32_t first = lmd::read_ticks();
  play({"a"});
  // Only the virtual clock moves, so the two stamps differ by exactly 5.
  scope->timer().advance_ticks(5);
  play({"b"});
  // The ring is read directly to reach its stamps. front_stamp leaves the event in place, so it is
  // asked before each pop.
  lmd::EventRing& ring = lmd::input_queue->key_ring;
  EXPECT_EQ(ring.front_stamp(), first);
  EXPECT_EQ(ring.pop().key.code, 'a');
  EXPECT_EQ(ring.front_stamp(), first + 5);
  EXPECT_EQ(ring.pop().key.code, 'b');
}

TEST_F(KeyboardHooksTest, KeyEventsLeaveTheMouseFieldsZero) {
  scope->mouse_moved(300, 200);  // the mouse ring's record has its own fields
  play({"+Shift", "F10", "-Shift"});
  // Popping the key ring itself passes over the mouse movement, which get_event would deliver as
  // well.
  for (lmd::Event e = lmd::input_queue->key_ring.pop(); e.kind != lmd::EVENT_NONE;
       e = lmd::input_queue->key_ring.pop()) {
    // Copied to raw bytes so that the place of the mouse fields can be examined in a record whose
    // kind is a key.
    unsigned char bytes[sizeof e];
    std::memcpy(bytes, &e, sizeof e);
    size_t x = offsetof(lmd::Event, mouse) + offsetof(lmd::MouseFields, x);
    for (size_t i = x; i < x + 4; ++i)
      EXPECT_EQ(bytes[i], 0) << "byte " << i << ", code " << e.key.code;
  }
}

TEST_F(KeyboardHooksTest, ANullKeyWithoutABreakGivesCode100h) {
  // With 1Bh not hooked nothing notes the break, so the BIOS's null key reaches the shell.
  lmd::setvect(0x1B, nullptr);
  // The null key has scan code 0, so its event code is 0x100 + 0. With the shell's own handler on
  // 1Bh the same keys give only the two Ctrl events.
  play({"+Ctrl", "Break", "-Ctrl"});
  EXPECT_EQ(events(), (std::vector<KeyEvent>{{0, 0x04}, {0x100, 0x04}, {0, 0}}));
}

TEST_F(KeyboardHooksTest, CtrlCThroughVector23hEndsNothingAndMakesNoEvent) {
  pc::Machine::note_interrupt_signal();  // SIGINT, as the terminal sends it
  // The signal is only noted above; servicing the machine is what carries it to the handler on
  // vector 23h.
  scope->service();
  EXPECT_EQ(lmd::break_pending, 1) << "break_handler is on 23h";
  EXPECT_TRUE(events().empty());
  // The next keyboard interrupt clears the flag; no null key waits, so the key typed
  // next is delivered, not dropped.
  play({"a", "b"});
  EXPECT_EQ(events(), (std::vector<KeyEvent>{{'a', 0}, {'b', 0}}));
  EXPECT_EQ(lmd::break_pending, 0);
}

TEST_F(KeyboardHooksTest, AFullKeyRingLosesTheEventButTakesTheKey) {
  // Nothing reads the queue in between, so the last three presses find the ring full.
  for (int i = 0; i < lmd::RING_SLOTS + 3; ++i) play({"x"});
  EXPECT_TRUE(scope->keyboard().buffer_empty());
  std::vector<KeyEvent> got = events();
  // Every key is the same, so this pins how many events survive, not which ones.
  EXPECT_EQ(got.size(), lmd::RING_SLOTS);
}

// Gives vector 1Bh a value that is neither null nor the shell's handler, so that putting it back
// can be told from merely clearing it.
void no_handler() {}

TEST(InputHooksTest, InstallHooksTheVectorsAndRemovePutsThemBack) {
  pc::MachineScope scope(pc::headless_test_config());
  lmd::setvect(0x1B, no_handler);
  // Read before install_input, because these are the values remove_input has to restore.
  lmd::InterruptHandler bios9 = lmd::getvect(0x09), old1b = lmd::getvect(0x1B),
                        old23 = lmd::getvect(0x23);
  lmd::install_input();
  ASSERT_NE(lmd::input_queue, nullptr);
  ASSERT_NE(lmd::input_mouse, nullptr);
  EXPECT_EQ(lmd::getvect(0x09), lmd::keyboard_handler);
  EXPECT_EQ(lmd::getvect(0x1B), lmd::break_handler);
  EXPECT_EQ(lmd::getvect(0x23), lmd::break_handler);
  EXPECT_EQ(lmd::input_mouse->present, 1);
  EXPECT_EQ(lmd::input_mouse->visible, 1);
  EXPECT_TRUE(scope->mouse().pointer_shown());
  EXPECT_EQ(scope->mouse().x(), 0);
  EXPECT_EQ(scope->mouse().y(), 0);
  EXPECT_EQ(lmd::input_queue->double_click_ticks, 4u);

  // Shows that the driver now calls the shell: the host's movement comes out of the queue as an
  // event.
  scope->mouse_moved(5, 6);
  EXPECT_EQ(lmd::input_queue->get_event().kind, lmd::EVENT_MOUSE) << "mouse_handler installed";

  lmd::remove_input();
  EXPECT_EQ(lmd::input_queue, nullptr);
  EXPECT_EQ(lmd::input_mouse, nullptr);
  EXPECT_EQ(lmd::getvect(0x09), bios9);
  EXPECT_EQ(lmd::getvect(0x1B), old1b);
  EXPECT_EQ(lmd::getvect(0x23), old23);
  EXPECT_FALSE(scope->mouse().pointer_shown()) << "the reset hides the pointer";
  // With the handler gone from the driver, host input reaches no freed object.
  scope->mouse_moved(50, 60);
  // The queue and the mouse object are gone by now, so a hook left behind would be called here
  // without them.
  scope->mouse_button(pc::MouseButton::Left, true);
  // The make code of the A key. With vector 9 back at the BIOS nothing takes the key out again, so
  // it stays in the buffer.
  scope->scan_code(0x1E);
  EXPECT_TRUE(scope->keyboard().key_waiting()) << "the BIOS keeps keys again";
}

TEST(InputHooksTest, WithoutAMouseDriverTheKeyboardStillWorks) {
  pc::MachineConfig config = pc::headless_test_config();
  // The mouse object is still created in this case, with present and visible at 0, so input_mouse
  // is not null and its fields have to be asked.
  config.mouse_installed = false;
  pc::MachineScope scope(config);
  lmd::install_input();
  ASSERT_NE(lmd::input_mouse, nullptr);
  EXPECT_EQ(lmd::input_mouse->present, 0);
  EXPECT_EQ(lmd::input_mouse->visible, 0);
  scope->scan_code(0x01);
  lmd::Event event = lmd::input_queue->get_event();
  EXPECT_EQ(event.kind, lmd::EVENT_KEY);
  EXPECT_EQ(event.key.code, lmd::KEY_ESC);
  // Has to come before the end of the test, where the machine whose vectors it restores is
  // destroyed.
  lmd::remove_input();
}

}  // namespace
