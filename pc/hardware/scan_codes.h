#pragma once
// Key words that the PC BIOS stores for each make code of scan code set 1
// (character in the low byte, scan code in the high byte), as the BIOS keyboard
// references list them: one row per make code, columns normal, Shift, Ctrl, Alt.
// 0 means the BIOS stores nothing for that combination.
#include <array>
#include <cstdint>

namespace pc {

struct KeyWords {
  uint16_t normal, shift, ctrl, alt;
};

enum class KeyClass : uint8_t { None, Plain, Letter, Keypad };

struct ScanCodeRow {
  KeyWords words;
  KeyClass type;
};

// Make codes of the keys that change the shift state instead of storing a word.
namespace make {
inline constexpr uint8_t ESC = 0x01;
inline constexpr uint8_t BACKSPACE = 0x0E;
inline constexpr uint8_t TAB = 0x0F;
inline constexpr uint8_t ENTER = 0x1C;
inline constexpr uint8_t CTRL = 0x1D;
inline constexpr uint8_t LEFT_SHIFT = 0x2A;
inline constexpr uint8_t RIGHT_SHIFT = 0x36;
inline constexpr uint8_t ALT = 0x38;
inline constexpr uint8_t SPACE = 0x39;
inline constexpr uint8_t CAPS_LOCK = 0x3A;
inline constexpr uint8_t F1 = 0x3B;
inline constexpr uint8_t F10 = 0x44;
inline constexpr uint8_t NUM_LOCK = 0x45;
inline constexpr uint8_t SCROLL_LOCK = 0x46;  // with Ctrl held: Break
inline constexpr uint8_t HOME = 0x47;
inline constexpr uint8_t UP = 0x48;
inline constexpr uint8_t PAGE_UP = 0x49;
inline constexpr uint8_t LEFT = 0x4B;
inline constexpr uint8_t RIGHT = 0x4D;
inline constexpr uint8_t END = 0x4F;
inline constexpr uint8_t DOWN = 0x50;
inline constexpr uint8_t PAGE_DOWN = 0x51;
inline constexpr uint8_t INSERT = 0x52;
inline constexpr uint8_t DELETE = 0x53;
inline constexpr uint8_t F11 = 0x57;
inline constexpr uint8_t F12 = 0x58;
inline constexpr uint8_t EXTENDED_PREFIX = 0xE0;
inline constexpr uint8_t PAUSE_PREFIX = 0xE1;
inline constexpr uint8_t RELEASE = 0x80;  // added to the make code
}  // namespace make

constexpr ScanCodeRow row(uint16_t n, uint16_t s, uint16_t c, uint16_t a, KeyClass k) {
  return ScanCodeRow{KeyWords{n, s, c, a}, k};
}

inline constexpr auto P = KeyClass::Plain;
inline constexpr auto L = KeyClass::Letter;
inline constexpr auto K = KeyClass::Keypad;
inline constexpr auto N = KeyClass::None;

inline constexpr std::array<ScanCodeRow, 0x59> SCAN_CODE_TABLE = {{
    /* 00 */ row(0, 0, 0, 0, N),
    /* 01 Esc */ row(0x011B, 0x011B, 0x011B, 0, P),
    /* 02 1 */ row(0x0231, 0x0221, 0, 0x7800, P),
    /* 03 2 */ row(0x0332, 0x0340, 0x0300, 0x7900, P),
    /* 04 3 */ row(0x0433, 0x0423, 0, 0x7A00, P),
    /* 05 4 */ row(0x0534, 0x0524, 0, 0x7B00, P),
    /* 06 5 */ row(0x0635, 0x0625, 0, 0x7C00, P),
    /* 07 6 */ row(0x0736, 0x075E, 0x071E, 0x7D00, P),
    /* 08 7 */ row(0x0837, 0x0826, 0, 0x7E00, P),
    /* 09 8 */ row(0x0938, 0x092A, 0, 0x7F00, P),
    /* 0A 9 */ row(0x0A39, 0x0A28, 0, 0x8000, P),
    /* 0B 0 */ row(0x0B30, 0x0B29, 0, 0x8100, P),
    /* 0C - */ row(0x0C2D, 0x0C5F, 0x0C1F, 0x8200, P),
    /* 0D = */ row(0x0D3D, 0x0D2B, 0, 0x8300, P),
    /* 0E Backspace */ row(0x0E08, 0x0E08, 0x0E7F, 0, P),
    /* 0F Tab */ row(0x0F09, 0x0F00, 0, 0, P),
    /* 10 Q */ row(0x1071, 0x1051, 0x1011, 0x1000, L),
    /* 11 W */ row(0x1177, 0x1157, 0x1117, 0x1100, L),
    /* 12 E */ row(0x1265, 0x1245, 0x1205, 0x1200, L),
    /* 13 R */ row(0x1372, 0x1352, 0x1312, 0x1300, L),
    /* 14 T */ row(0x1474, 0x1454, 0x1414, 0x1400, L),
    /* 15 Y */ row(0x1579, 0x1559, 0x1519, 0x1500, L),
    /* 16 U */ row(0x1675, 0x1655, 0x1615, 0x1600, L),
    /* 17 I */ row(0x1769, 0x1749, 0x1709, 0x1700, L),
    /* 18 O */ row(0x186F, 0x184F, 0x180F, 0x1800, L),
    /* 19 P */ row(0x1970, 0x1950, 0x1910, 0x1900, L),
    /* 1A [ */ row(0x1A5B, 0x1A7B, 0x1A1B, 0, P),
    /* 1B ] */ row(0x1B5D, 0x1B7D, 0x1B1D, 0, P),
    /* 1C Enter */ row(0x1C0D, 0x1C0D, 0x1C0A, 0, P),
    /* 1D Ctrl */ row(0, 0, 0, 0, N),
    /* 1E A */ row(0x1E61, 0x1E41, 0x1E01, 0x1E00, L),
    /* 1F S */ row(0x1F73, 0x1F53, 0x1F13, 0x1F00, L),
    /* 20 D */ row(0x2064, 0x2044, 0x2004, 0x2000, L),
    /* 21 F */ row(0x2166, 0x2146, 0x2106, 0x2100, L),
    /* 22 G */ row(0x2267, 0x2247, 0x2207, 0x2200, L),
    /* 23 H */ row(0x2368, 0x2348, 0x2308, 0x2300, L),
    /* 24 J */ row(0x246A, 0x244A, 0x240A, 0x2400, L),
    /* 25 K */ row(0x256B, 0x254B, 0x250B, 0x2500, L),
    /* 26 L */ row(0x266C, 0x264C, 0x260C, 0x2600, L),
    /* 27 ; */ row(0x273B, 0x273A, 0, 0, P),
    /* 28 ' */ row(0x2827, 0x2822, 0, 0, P),
    /* 29 ` */ row(0x2960, 0x297E, 0, 0, P),
    /* 2A left Shift */ row(0, 0, 0, 0, N),
    /* 2B \ */ row(0x2B5C, 0x2B7C, 0x2B1C, 0, P),
    /* 2C Z */ row(0x2C7A, 0x2C5A, 0x2C1A, 0x2C00, L),
    /* 2D X */ row(0x2D78, 0x2D58, 0x2D18, 0x2D00, L),
    /* 2E C */ row(0x2E63, 0x2E43, 0x2E03, 0x2E00, L),
    /* 2F V */ row(0x2F76, 0x2F56, 0x2F16, 0x2F00, L),
    /* 30 B */ row(0x3062, 0x3042, 0x3002, 0x3000, L),
    /* 31 N */ row(0x316E, 0x314E, 0x310E, 0x3100, L),
    /* 32 M */ row(0x326D, 0x324D, 0x320D, 0x3200, L),
    /* 33 , */ row(0x332C, 0x333C, 0, 0, P),
    /* 34 . */ row(0x342E, 0x343E, 0, 0, P),
    /* 35 / */ row(0x352F, 0x353F, 0, 0, P),
    /* 36 right Shift */ row(0, 0, 0, 0, N),
    /* 37 keypad * */ row(0x372A, 0x372A, 0, 0, P),
    /* 38 Alt */ row(0, 0, 0, 0, N),
    /* 39 Space */ row(0x3920, 0x3920, 0x3920, 0x3920, P),
    /* 3A Caps Lock */ row(0, 0, 0, 0, N),
    /* 3B F1 */ row(0x3B00, 0x5400, 0x5E00, 0x6800, P),
    /* 3C F2 */ row(0x3C00, 0x5500, 0x5F00, 0x6900, P),
    /* 3D F3 */ row(0x3D00, 0x5600, 0x6000, 0x6A00, P),
    /* 3E F4 */ row(0x3E00, 0x5700, 0x6100, 0x6B00, P),
    /* 3F F5 */ row(0x3F00, 0x5800, 0x6200, 0x6C00, P),
    /* 40 F6 */ row(0x4000, 0x5900, 0x6300, 0x6D00, P),
    /* 41 F7 */ row(0x4100, 0x5A00, 0x6400, 0x6E00, P),
    /* 42 F8 */ row(0x4200, 0x5B00, 0x6500, 0x6F00, P),
    /* 43 F9 */ row(0x4300, 0x5C00, 0x6600, 0x7000, P),
    /* 44 F10 */ row(0x4400, 0x5D00, 0x6700, 0x7100, P),
    /* 45 Num Lock */ row(0, 0, 0, 0, N),
    /* 46 Scroll Lock */ row(0, 0, 0, 0, N),
    /* 47 keypad 7 / Home */ row(0x4700, 0x4737, 0x7700, 0, K),
    /* 48 keypad 8 / Up */ row(0x4800, 0x4838, 0, 0, K),
    /* 49 keypad 9 / PgUp */ row(0x4900, 0x4939, 0x8400, 0, K),
    /* 4A keypad - */ row(0x4A2D, 0x4A2D, 0, 0, P),
    /* 4B keypad 4 / Left */ row(0x4B00, 0x4B34, 0x7300, 0, K),
    /* 4C keypad 5 */ row(0, 0x4C35, 0, 0, K),
    /* 4D keypad 6 / Right */ row(0x4D00, 0x4D36, 0x7400, 0, K),
    /* 4E keypad + */ row(0x4E2B, 0x4E2B, 0, 0, P),
    /* 4F keypad 1 / End */ row(0x4F00, 0x4F31, 0x7500, 0, K),
    /* 50 keypad 2 / Down */ row(0x5000, 0x5032, 0, 0, K),
    /* 51 keypad 3 / PgDn */ row(0x5100, 0x5133, 0x7600, 0, K),
    /* 52 keypad 0 / Insert */ row(0x5200, 0x5230, 0, 0, K),
    /* 53 keypad . / Delete */ row(0x5300, 0x532E, 0, 0, K),
    /* 54 */ row(0, 0, 0, 0, N),
    /* 55 */ row(0, 0, 0, 0, N),
    /* 56 */ row(0, 0, 0, 0, N),
    /* 57 F11 */ row(0x8500, 0x8700, 0x8900, 0x8B00, P),
    /* 58 F12 */ row(0x8600, 0x8800, 0x8A00, 0x8C00, P),
}};

}  // namespace pc
