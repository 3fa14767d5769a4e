#pragma once
// The keys the shell answers, as the PC BIOS stores them (a key word: character in the
// low byte, scan code in the high byte) and as a key event carries them: the character,
// or EXTENDED_KEY plus the scan code when the word has no character. key_code is the one
// place that turns a word into an event code; the keyboard handler uses it too.
#include <cstdint>

#include "shell/input/event.h"

namespace lmd {

inline constexpr uint16_t BIOS_KEY_ESC = 0x011B;
inline constexpr uint16_t BIOS_KEY_BACKSPACE = 0x0E08;
inline constexpr uint16_t BIOS_KEY_TAB = 0x0F09;
inline constexpr uint16_t BIOS_KEY_ENTER = 0x1C0D;
inline constexpr uint16_t BIOS_KEY_CTRL_ENTER = 0x1C0A;
inline constexpr uint16_t BIOS_KEY_CTRL_C = 0x2E03;
inline constexpr uint16_t BIOS_KEY_ALT_E = 0x1200;
inline constexpr uint16_t BIOS_KEY_ALT_R = 0x1300;
inline constexpr uint16_t BIOS_KEY_ALT_P = 0x1900;
inline constexpr uint16_t BIOS_KEY_F1 = 0x3B00;
inline constexpr uint16_t BIOS_KEY_F7 = 0x4100;
inline constexpr uint16_t BIOS_KEY_F8 = 0x4200;
inline constexpr uint16_t BIOS_KEY_F9 = 0x4300;
inline constexpr uint16_t BIOS_KEY_F10 = 0x4400;
inline constexpr uint16_t BIOS_KEY_SHIFT_F9 = 0x5C00;
inline constexpr uint16_t BIOS_KEY_HOME = 0x4700;
inline constexpr uint16_t BIOS_KEY_UP = 0x4800;
inline constexpr uint16_t BIOS_KEY_PGUP = 0x4900;
inline constexpr uint16_t BIOS_KEY_LEFT = 0x4B00;
inline constexpr uint16_t BIOS_KEY_RIGHT = 0x4D00;
inline constexpr uint16_t BIOS_KEY_END = 0x4F00;
inline constexpr uint16_t BIOS_KEY_DOWN = 0x5000;
inline constexpr uint16_t BIOS_KEY_PGDN = 0x5100;
inline constexpr uint16_t BIOS_KEY_INSERT = 0x5200;

constexpr uint16_t key_code(uint16_t bios_word) {
  const uint16_t character = bios_word & 0xFF;
  return character != 0 ? character : static_cast<uint16_t>(EXTENDED_KEY + (bios_word >> 8));
}

inline constexpr uint16_t KEY_ESC = key_code(BIOS_KEY_ESC);  // 27
inline constexpr uint16_t KEY_BACKSPACE = key_code(BIOS_KEY_BACKSPACE);
inline constexpr uint16_t KEY_TAB = key_code(BIOS_KEY_TAB);
inline constexpr uint16_t KEY_ENTER = key_code(BIOS_KEY_ENTER);  // 13
inline constexpr uint16_t KEY_ALT_E = key_code(BIOS_KEY_ALT_E);  // 0x112
inline constexpr uint16_t KEY_ALT_R = key_code(BIOS_KEY_ALT_R);
inline constexpr uint16_t KEY_ALT_P = key_code(BIOS_KEY_ALT_P);
inline constexpr uint16_t KEY_F1 = key_code(BIOS_KEY_F1);
inline constexpr uint16_t KEY_F7 = key_code(BIOS_KEY_F7);
inline constexpr uint16_t KEY_F8 = key_code(BIOS_KEY_F8);
inline constexpr uint16_t KEY_F9 = key_code(BIOS_KEY_F9);    // 0x143
inline constexpr uint16_t KEY_F10 = key_code(BIOS_KEY_F10);  // 0x144
inline constexpr uint16_t KEY_HOME = key_code(BIOS_KEY_HOME);
inline constexpr uint16_t KEY_UP = key_code(BIOS_KEY_UP);
inline constexpr uint16_t KEY_PGUP = key_code(BIOS_KEY_PGUP);
inline constexpr uint16_t KEY_LEFT = key_code(BIOS_KEY_LEFT);
inline constexpr uint16_t KEY_RIGHT = key_code(BIOS_KEY_RIGHT);
inline constexpr uint16_t KEY_END = key_code(BIOS_KEY_END);
inline constexpr uint16_t KEY_DOWN = key_code(BIOS_KEY_DOWN);
inline constexpr uint16_t KEY_PGDN = key_code(BIOS_KEY_PGDN);
inline constexpr uint16_t KEY_INSERT = key_code(BIOS_KEY_INSERT);
// Ctrl-Break's null key, when it is read as a key: 0x100.
inline constexpr uint16_t KEY_NULL = key_code(0);

}  // namespace lmd
