// The BIOS keyboard as a program sees it: scan codes raised through vector 9, key words
// read with bioskey, the shift byte at 0040:0017.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/hardware/scan_codes.h"
#include "pc/machine.h"
#include "pc/script/key_names.h"
#include "shell/input/key_codes.h"
#include "shell/platform/bios.h"
#include "shell/platform/dos.h"

namespace {

using pc::PhysicalKey;

// GoogleTest builds the fixture anew for each test, so key words, held modifiers and interrupt
// vectors left by one test cannot reach the next. Input goes in as raw scan codes through key and
// chord; results come back through drain and shift_byte.
class BiosKeyboardTest : public ::testing::Test {
 protected:
  pc::MachineScope scope{pc::headless_test_config()};

  // A release is the make code with bit 7 set: 0x1E for "a" becomes 0x9E. An extended key needs
  // its prefix before both the make and the break. The ASSERT returns from this helper only, so
  // after an unknown name the calling test still runs on.
  void key(std::string_view name, bool down) {
    auto found = pc::key_by_name(name);
    ASSERT_TRUE(found) << name;
    if (found->extended) scope->scan_code(pc::make::EXTENDED_PREFIX);
    scope->scan_code(down ? found->make : static_cast<uint8_t>(found->make | 0x80));
  }
  // Presses the keys in order, then releases them in reverse order.
  void chord(const std::vector<std::string>& names) {
    // Modifiers are listed first so that they are already held when the last key goes down and its
    // word is chosen.
    for (const auto& name : names) key(name, true);
    for (auto it = names.rbegin(); it != names.rend(); ++it) key(*it, false);
  }
  // bioskey(1) only peeks and bioskey(0) removes the word. A waiting null key peeks as -1, not 0,
  // so the loop does not stop early at it.
  std::vector<uint16_t> drain() {
    std::vector<uint16_t> words;
    while (lmd::bioskey(1) != 0) words.push_back(static_cast<uint16_t>(lmd::bioskey(0)));
    return words;
  }
  uint8_t shift_byte() { return lmd::peekb(0x40, 0x17); }
};

// The word holds the scan code in its high byte and the character in its low byte: 0x1E61 is scan
// code 0x1E with 'a', and Shift changes only the low byte, to 0x41.
struct ChordCase {
  std::vector<std::string> keys;
  uint16_t word;
};

TEST_F(BiosKeyboardTest, EachChordStoresItsKeyWordAndReleasesStoreNothing) {
  // clang-format off
  const std::vector<ChordCase> cases = {
      {{"a"}, 0x1E61},
      {{"z"}, 0x2C7A},
      {{"Shift", "a"}, 0x1E41},
      {{"1"}, 0x0231},
      {{"0"}, 0x0B30},
      {{"Shift", "2"}, 0x0340},
      {{"Space"}, 0x3920},
      {{"Enter"}, lmd::BIOS_KEY_ENTER},
      {{"Esc"}, lmd::BIOS_KEY_ESC},
      {{"Backspace"}, lmd::BIOS_KEY_BACKSPACE},
      {{"Tab"}, lmd::BIOS_KEY_TAB},
      {{"Up"}, lmd::BIOS_KEY_UP},
      {{"Down"}, lmd::BIOS_KEY_DOWN},
      {{"Left"}, lmd::BIOS_KEY_LEFT},
      {{"Right"}, lmd::BIOS_KEY_RIGHT},
      {{"PgUp"}, lmd::BIOS_KEY_PGUP},
      {{"PgDn"}, lmd::BIOS_KEY_PGDN},
      {{"Insert"}, lmd::BIOS_KEY_INSERT},
      {{"F1"}, lmd::BIOS_KEY_F1},
      {{"F9"}, lmd::BIOS_KEY_F9},
      {{"F10"}, lmd::BIOS_KEY_F10},
      {{"Alt", "e"}, lmd::BIOS_KEY_ALT_E},
      {{"Alt", "r"}, lmd::BIOS_KEY_ALT_R},
      {{"Alt", "p"}, lmd::BIOS_KEY_ALT_P},
      {{"Ctrl", "c"}, lmd::BIOS_KEY_CTRL_C},
      {{"Ctrl", "Enter"}, lmd::BIOS_KEY_CTRL_ENTER},
      {{"Shift", "F9"}, lmd::BIOS_KEY_SHIFT_F9},
  };
  // clang-format on
  for (const ChordCase& c : cases) {
    // The cases share one machine, so each must leave the buffer empty and the modifiers up for
    // the next.
    chord(c.keys);
    std::vector<uint16_t> words = drain();
    ASSERT_EQ(words.size(), 1u) << "keys " << c.keys.back();
    EXPECT_EQ(words[0], c.word) << "keys " << c.keys.back();
    // Only the low four bits are the held modifiers. The Insert case leaves its toggle in bit 7,
    // which the mask ignores.
    EXPECT_EQ(shift_byte() & 0x0F, 0) << "modifiers still held after " << c.keys.back();
  }
}

TEST_F(BiosKeyboardTest, ShiftBitsFollowTheHeldKeys) {
  key("Shift", true);
  EXPECT_EQ(shift_byte(), 0x02);
  key("Ctrl", true);
  key("Alt", true);
  // Left Shift 0x02, Ctrl 0x04 and Alt 0x08 add up to 0x0E.
  EXPECT_EQ(shift_byte(), 0x0E);
  key("Shift", false);
  key("Ctrl", false);
  key("Alt", false);
  EXPECT_EQ(shift_byte(), 0x00);
  EXPECT_TRUE(drain().empty()) << "modifier keys store no key word";
  // The right Shift has its own bit.
  scope->scan_code(pc::make::RIGHT_SHIFT);
  EXPECT_EQ(shift_byte(), 0x01);
  scope->scan_code(pc::make::RIGHT_SHIFT | 0x80);
  EXPECT_EQ(shift_byte(), 0x00);
}

TEST_F(BiosKeyboardTest, LockKeysToggleOnPressButNotOnRepeats) {
  key("CapsLock", true);
  // A second make without a break between; if it toggled too, the bit would be off again below.
  key("CapsLock", true);  // typematic repeat
  key("CapsLock", false);
  EXPECT_EQ(shift_byte(), 0x40);
  chord({"a"});
  chord({"Shift", "a"});
  chord({"1"});
  // With the lock on, plain "a" gives 'A' (0x41), Shift gives 'a' (0x61), and "1" stays 0x31.
  EXPECT_EQ(drain(), (std::vector<uint16_t>{0x1E41, 0x1E61, 0x0231}))
      << "Caps Lock swaps the case of letters only";
  chord({"CapsLock"});
  EXPECT_EQ(shift_byte(), 0x00);

  key("Insert", true);
  key("Insert", true);
  key("Insert", false);
  EXPECT_EQ(shift_byte(), 0x80) << "Insert toggles bit 7 once per press";
  EXPECT_EQ(drain(), (std::vector<uint16_t>{0x5200, 0x5200})) << "each make stores the key";
  chord({"Insert"});
  EXPECT_EQ(shift_byte(), 0x00);
  EXPECT_TRUE(lmd::bioskey(2) == 0);
}

TEST_F(BiosKeyboardTest, HeldKeyRepeatsStoreOneWordEach) {
  for (int i = 0; i < 3; ++i) key("x", true);
  key("x", false);
  EXPECT_EQ(drain(), (std::vector<uint16_t>(3, 0x2D78)));
}

// The handler is a plain function without arguments, so its count lives outside the test and must
// be reset before use.
int break_calls = 0;
void count_break() { ++break_calls; }

TEST_F(BiosKeyboardTest, CtrlBreakEmptiesTheBufferCallsVector1BhAndStoresANullKey) {
  break_calls = 0;
  lmd::setvect(0x1B, count_break);
  chord({"a"});
  chord({"Ctrl", "Break"});
  EXPECT_EQ(break_calls, 1);
  EXPECT_EQ(lmd::bioskey(1), -1) << "a null key waits";
  EXPECT_EQ(lmd::bioskey(0), 0x0000);
  EXPECT_EQ(lmd::bioskey(1), 0) << "the 'a' typed before the break was dropped";
}

TEST_F(BiosKeyboardTest, FullBufferDropsFurtherKeys) {
  // A ring buffer keeps one slot free to tell full from empty, so five of the twenty presses are
  // lost.
  for (int i = 0; i < 20; ++i) chord({"b"});
  EXPECT_EQ(drain().size(), 15u) << "sixteen words hold fifteen keys";
}

TEST_F(BiosKeyboardTest, EnhancedOnlyKeysAreDroppedByTheStandardServices) {
  chord({"F11"});
  chord({"F12"});
  // F1 comes last to show that the dropped keys neither left a word nor blocked the next one.
  chord({"F1"});
  EXPECT_EQ(drain(), (std::vector<uint16_t>{0x3B00}));
}

TEST_F(BiosKeyboardTest, ProgramHookOnVector9ChainsToTheBios) {
  static pc::InterruptHandler previous = nullptr;
  static int hook_calls = 0;
  hook_calls = 0;
  // The old vector must be read before the hook is set, or the hook would chain to itself. Both
  // variables are static because a lambda without captures can use them.
  previous = lmd::getvect(9);
  lmd::setvect(9, [] {
    ++hook_calls;
    previous();
  });
  chord({"q"});
  EXPECT_EQ(hook_calls, 2) << "one interrupt for the make, one for the break";
  EXPECT_EQ(drain(), (std::vector<uint16_t>{0x1071}));
}

}  // namespace
