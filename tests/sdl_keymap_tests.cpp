// The window's keyboard: host keys (SDL scancodes, the physical key) to the bytes of scan
// code set 1 that a PC keyboard sends, and what the BIOS makes of them.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/host/sdl/sdl_keymap.h"
#include "pc/machine.h"
#include "pc/script/key_names.h"
#include "shell/input/key_codes.h"
#include "shell/platform/bios.h"
#include "shell/platform/dos.h"

namespace {

using pc::KeyAction;
using pc::PhysicalKey;

// Copies just the first count bytes, so a comparison never sees the unused tail of the array. An
// empty vector means that the key sends nothing.
std::vector<uint8_t> bytes_of(int scancode, KeyAction action, bool ctrl_held) {
  pc::ScanBytes out = pc::set1_bytes(scancode, action, ctrl_held);
  return std::vector<uint8_t>(out.bytes.begin(), out.bytes.begin() + out.count);
}

// make is the code without its release bit; extended says that 0xE0 goes before it. Both are
// needed to tell keys apart: Return and keypad Enter share 0x1C, Home and keypad 7 share 0x47.
struct KeyCase {
  SDL_Scancode scancode;
  uint8_t make;
  bool extended;
};

TEST(SdlKeymap, EachKindOfKeyHasItsSet1Code) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01, false},
      {SDL_SCANCODE_RETURN, 0x1C, false},
      {SDL_SCANCODE_BACKSPACE, 0x0E, false},
      {SDL_SCANCODE_TAB, 0x0F, false},
      {SDL_SCANCODE_SPACE, 0x39, false},
      {SDL_SCANCODE_F1, 0x3B, false},
      {SDL_SCANCODE_F10, 0x44, false},
      {SDL_SCANCODE_F11, 0x57, false},
      {SDL_SCANCODE_F12, 0x58, false},
      {SDL_SCANCODE_LSHIFT, 0x2A, false},
      {SDL_SCANCODE_RSHIFT, 0x36, false},
      {SDL_SCANCODE_LCTRL, 0x1D, false},
      {SDL_SCANCODE_RCTRL, 0x1D, true},
      {SDL_SCANCODE_LALT, 0x38, false},
      {SDL_SCANCODE_RALT, 0x38, true},
      {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
      {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false},
      {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
      {SDL_SCANCODE_UP, 0x48, true},
      {SDL_SCANCODE_DOWN, 0x50, true},
      {SDL_SCANCODE_LEFT, 0x4B, true},
      {SDL_SCANCODE_RIGHT, 0x4D, true},
      {SDL_SCANCODE_HOME, 0x47, true},
      {SDL_SCANCODE_END, 0x4F, true},
      {SDL_SCANCODE_PAGEUP, 0x49, true},
      {SDL_SCANCODE_PAGEDOWN, 0x51, true},
      {SDL_SCANCODE_INSERT, 0x52, true},
      {SDL_SCANCODE_DELETE, 0x53, true},
      {SDL_SCANCODE_KP_7, 0x47, false},
      {SDL_SCANCODE_KP_5, 0x4C, false},
      {SDL_SCANCODE_KP_0, 0x52, false},
      {SDL_SCANCODE_KP_PERIOD, 0x53, false},
      {SDL_SCANCODE_KP_PLUS, 0x4E, false},
      {SDL_SCANCODE_KP_MINUS, 0x4A, false},
      {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
      {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
      {SDL_SCANCODE_KP_ENTER, 0x1C, true},
      {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
      {SDL_SCANCODE_NONUSHASH, 0x2B, false},
  };
  for (const KeyCase& c : cases) {
    std::optional<PhysicalKey> key = pc::set1_key(c.scancode);
    ASSERT_TRUE(key) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(*key, (PhysicalKey{c.make, c.extended})) << SDL_GetScancodeName(c.scancode);
  }
}

TEST(SdlKeymap, TypingKeysSitWhereTheUsLayoutHasTheirCharacters) {
  // The scripts' layout names the same physical keys the window sends.
  const std::pair<SDL_Scancode, char> keys[] = {
      {SDL_SCANCODE_MINUS, '-'},       {SDL_SCANCODE_EQUALS, '='},
      {SDL_SCANCODE_LEFTBRACKET, '['}, {SDL_SCANCODE_RIGHTBRACKET, ']'},
      {SDL_SCANCODE_SEMICOLON, ';'},   {SDL_SCANCODE_APOSTROPHE, '\''},
      {SDL_SCANCODE_GRAVE, '`'},       {SDL_SCANCODE_BACKSLASH, '\\'},
      {SDL_SCANCODE_COMMA, ','},       {SDL_SCANCODE_PERIOD, '.'},
      {SDL_SCANCODE_SLASH, '/'},       {SDL_SCANCODE_0, '0'},
  };
  // Holds int and not SDL_Scancode because adding an offset to a scancode below gives an int.
  std::vector<std::pair<int, char>> all(std::begin(keys), std::end(keys));
  // SDL numbers the letters in alphabetical order and the digits 1 to 9 in a row. 0 follows 9
  // there, not before 1, so it stands in the table above.
  for (int i = 0; i < 26; ++i) all.emplace_back(SDL_SCANCODE_A + i, static_cast<char>('a' + i));
  for (int i = 0; i < 9; ++i) all.emplace_back(SDL_SCANCODE_1 + i, static_cast<char>('1' + i));
  for (auto [scancode, character] : all) {
    std::optional<pc::TypedKey> typed = pc::key_for_character(character);
    ASSERT_TRUE(typed) << character;
    EXPECT_EQ(pc::set1_key(scancode), typed->key) << "key of '" << character << "'";
  }
  for (int n = 1; n <= 12; ++n) {
    std::string name(1, 'F');
    name += std::to_string(n);
    // n = 10 gives F1 + 9 and n = 11 gives F11 + 0. Set 1 has a gap at the same place, from 0x44
    // for F10 to 0x57 for F11, so the loop covers both sides of it.
    EXPECT_EQ(pc::set1_key(n <= 10 ? SDL_SCANCODE_F1 + n - 1 : SDL_SCANCODE_F11 + n - 11),
              pc::key_by_name(name))
        << name;
  }
}

TEST(SdlKeymap, KeysAPcKeyboardLacksSendNothing) {
  // The last two values lie outside SDL's scancode range and must be refused, not used as an
  // index.
  for (int scancode :
       {static_cast<int>(SDL_SCANCODE_UNKNOWN), static_cast<int>(SDL_SCANCODE_PRINTSCREEN),
        static_cast<int>(SDL_SCANCODE_MUTE), -1, 100000}) {
    EXPECT_FALSE(pc::set1_key(scancode)) << scancode;
    EXPECT_TRUE(bytes_of(scancode, KeyAction::Press, false).empty()) << scancode;
  }
}

struct BytesCase {
  SDL_Scancode scancode;
  KeyAction action;
  bool ctrl_held;
  std::vector<uint8_t> bytes;
};

// A break is the make with bit 7 set, so 0x1E becomes 0x9E, and an extended key repeats its 0xE0
// before the break. A held key sends its make again. Pause differs: its press already carries make
// and break together, so its release has nothing left to send, and with Ctrl held it sends another
// sequence altogether.
TEST(SdlKeymap, EventsBecomeMakesBreaksAndPrefixes) {
  const BytesCase cases[] = {
      {SDL_SCANCODE_A, KeyAction::Press, false, {0x1E}},
      {SDL_SCANCODE_A, KeyAction::Repeat, false, {0x1E}},
      {SDL_SCANCODE_A, KeyAction::Release, false, {0x9E}},
      {SDL_SCANCODE_A, KeyAction::Press, true, {0x1E}},
      {SDL_SCANCODE_UP, KeyAction::Press, false, {0xE0, 0x48}},
      {SDL_SCANCODE_UP, KeyAction::Repeat, false, {0xE0, 0x48}},
      {SDL_SCANCODE_UP, KeyAction::Release, false, {0xE0, 0xC8}},
      {SDL_SCANCODE_RCTRL, KeyAction::Release, false, {0xE0, 0x9D}},
      {SDL_SCANCODE_PAUSE, KeyAction::Press, false, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
      {SDL_SCANCODE_PAUSE, KeyAction::Press, true, {0xE0, 0x46, 0xE0, 0xC6}},
      {SDL_SCANCODE_PAUSE, KeyAction::Repeat, true, {}},
      {SDL_SCANCODE_PAUSE, KeyAction::Release, false, {}},
      {SDL_SCANCODE_PAUSE, KeyAction::Release, true, {}},
  };
  for (const BytesCase& c : cases)
    EXPECT_EQ(bytes_of(c.scancode, c.action, c.ctrl_held), c.bytes)
        << SDL_GetScancodeName(c.scancode) << " action " << static_cast<int>(c.action)
        << (c.ctrl_held ? " with Ctrl" : "");
}

// gtest builds a new fixture for each test, and with it a new machine scope, so waiting keys and
// shift flags start afresh.
class SdlKeymapBiosTest : public ::testing::Test {
 protected:
  pc::MachineScope scope{pc::headless_test_config()};

  // Feeds the bytes one at a time, as a keyboard would. ctrl_held only chooses the byte sequence
  // and presses nothing: a test that needs the BIOS to see Ctrl down must send the Ctrl key as
  // well.
  void send(SDL_Scancode scancode, KeyAction action, bool ctrl_held = false) {
    for (uint8_t byte : bytes_of(scancode, action, ctrl_held)) scope->scan_code(byte);
  }
};

// The interrupt handler is a plain function and can capture nothing, so its count is global and
// each test that installs it sets the count to 0 first.
int break_calls = 0;
void count_break() { ++break_calls; }

TEST_F(SdlKeymapBiosTest, CtrlPauseIsCtrlBreak) {
  break_calls = 0;
  lmd::setvect(0x1B, count_break);
  send(SDL_SCANCODE_LCTRL, KeyAction::Press);
  // Ctrl is told twice, by the key sent before and by this flag; without the flag Pause would send
  // its 0xE1 sequence and no break would follow.
  send(SDL_SCANCODE_PAUSE, KeyAction::Press, true);
  send(SDL_SCANCODE_PAUSE, KeyAction::Release, true);
  send(SDL_SCANCODE_LCTRL, KeyAction::Release);
  EXPECT_EQ(break_calls, 1);
  // bioskey(1) looks without taking and uses 0 for an empty buffer, so a waiting key of 0x0000 has
  // to be told as -1. bioskey(0) then takes it.
  EXPECT_EQ(lmd::bioskey(1), -1) << "a null key waits";
  EXPECT_EQ(lmd::bioskey(0), 0x0000);
  // 0x04 is Ctrl and 0x10 is Scroll Lock. The sequence ends in the code 0x46, which without its
  // prefix is Scroll Lock, so a BIOS that dropped the prefix could leave that light on.
  EXPECT_EQ(lmd::bioskey(2) & 0x14, 0) << "neither Ctrl nor Scroll Lock is left on";
}

TEST_F(SdlKeymapBiosTest, PauseAloneStoresNothingAndChangesNoShiftState) {
  break_calls = 0;
  lmd::setvect(0x1B, count_break);
  // The sequence contains 0x1D and 0x45, the codes of Ctrl and Num Lock. If the 0xE1 prefix were
  // ignored, Num Lock would turn on and the shift state below would not be 0.
  send(SDL_SCANCODE_PAUSE, KeyAction::Press);
  send(SDL_SCANCODE_PAUSE, KeyAction::Release);
  send(SDL_SCANCODE_Q, KeyAction::Press);
  send(SDL_SCANCODE_Q, KeyAction::Release);
  EXPECT_EQ(break_calls, 0);
  EXPECT_EQ(lmd::bioskey(2), 0);
  // The high byte 0x10 is the scan code of Q and the low byte 0x71 is a small q.
  EXPECT_EQ(lmd::bioskey(0), 0x1071) << "the key after Pause still arrives";
  EXPECT_EQ(lmd::bioskey(1), 0);
}

TEST_F(SdlKeymapBiosTest, GreyAndKeypadKeysStayApartUnderNumLock) {
  send(SDL_SCANCODE_NUMLOCKCLEAR, KeyAction::Press);
  send(SDL_SCANCODE_NUMLOCKCLEAR, KeyAction::Release);
  // Home and keypad 7 send the same code 0x47 and differ by the 0xE0 prefix alone. Num Lock may
  // turn only the second into a digit, 0x37 in the low byte. The reads below come in the order of
  // these presses.
  for (SDL_Scancode key : {SDL_SCANCODE_HOME, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_ENTER}) {
    send(key, KeyAction::Press);
    send(key, KeyAction::Release);
  }
  EXPECT_EQ(lmd::bioskey(0), 0x4700) << "grey Home";
  EXPECT_EQ(lmd::bioskey(0), 0x4737) << "keypad 7 with Num Lock on";
  EXPECT_EQ(lmd::bioskey(0), lmd::BIOS_KEY_ENTER) << "keypad Enter";
}

}  // namespace
