#pragma once
// From the host's physical keys to what a PC keyboard sends: scan code set 1 bytes. The
// host names a key by its SDL scancode, which is the key's USB HID usage, so the table
// follows the key's place on the keyboard and not the layout's character.
#include <array>
#include <cstdint>
#include <optional>

#include "pc/script/key_names.h"

namespace pc {

// The make code of the key with this SDL scancode, or none for keys a PC keyboard lacks
// (and for Pause, which sends a sequence of its own).
std::optional<PhysicalKey> set1_key(int sdl_scancode);

enum class KeyAction { Press, Repeat, Release };

struct ScanBytes {
  std::array<uint8_t, 6> bytes{};
  uint8_t count = 0;
};

// What the keyboard sends for one host key event. Typematic repeats send the make again;
// Pause sends E1 1D 45 E1 9D C5 on the press, with Ctrl held E0 46 E0 C6 (Break), and
// nothing on its release.
ScanBytes set1_bytes(int sdl_scancode, KeyAction action, bool ctrl_held);

}  // namespace pc
