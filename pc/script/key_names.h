#pragma once
// Names of the physical keys (as scripts write them) and the US layout that turns a
// typed character into its key.
#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

struct PhysicalKey {
  uint8_t make = 0;       // scan code set 1
  bool extended = false;  // sent after an E0 prefix
  bool operator==(const PhysicalKey&) const = default;
};

// Esc Enter Backspace Tab Space Insert Delete Home End Up Down Left Right PgUp PgDn
// F1..F12 a..z 0..9 Shift Ctrl Alt CapsLock NumLock ScrollLock Break; case-insensitive.
std::optional<PhysicalKey> key_by_name(std::string_view name);

struct TypedKey {
  PhysicalKey key;
  bool shift = false;
};

// The key (and whether Shift is needed) that types `c` on a US keyboard.
std::optional<TypedKey> key_for_character(char c);

}  // namespace pc
