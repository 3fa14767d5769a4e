/*
 * Finds the physical key for a name or for a typed character by searching constant tables.
 * key_by_name tries the named keys, then F1 to F10, then a single letter or digit, which it passes
 * to key_for_character in lower case. That function searches two strings in which a character's
 * index is its make code.
 */
#include "pc/script/key_names.h"

#include <array>
#include <cctype>

#include "pc/hardware/scan_codes.h"

namespace pc {

namespace {

using namespace std::string_view_literals;

struct NamedKey {
  std::string_view name;
  PhysicalKey key;
};

// clang-format off
constexpr std::array NAMED_KEYS = {
    NamedKey{"Esc", {make::ESC, false}},          NamedKey{"Enter", {make::ENTER, false}},
    NamedKey{"Backspace", {make::BACKSPACE, false}}, NamedKey{"Tab", {make::TAB, false}},
    NamedKey{"Space", {make::SPACE, false}},      NamedKey{"Insert", {make::INSERT, true}},
    NamedKey{"Delete", {make::DELETE, true}},     NamedKey{"Home", {make::HOME, true}},
    NamedKey{"End", {make::END, true}},           NamedKey{"Up", {make::UP, true}},
    NamedKey{"Down", {make::DOWN, true}},         NamedKey{"Left", {make::LEFT, true}},
    NamedKey{"Right", {make::RIGHT, true}},       NamedKey{"PgUp", {make::PAGE_UP, true}},
    NamedKey{"PgDn", {make::PAGE_DOWN, true}},    NamedKey{"Shift", {make::LEFT_SHIFT, false}},
    NamedKey{"Ctrl", {make::CTRL, false}},        NamedKey{"Alt", {make::ALT, false}},
    NamedKey{"CapsLock", {make::CAPS_LOCK, false}}, NamedKey{"NumLock", {make::NUM_LOCK, false}},
    NamedKey{"ScrollLock", {make::SCROLL_LOCK, false}},
    NamedKey{"Break", {make::SCROLL_LOCK, true}},  // the Pause/Break key, E0 46 with Ctrl
    NamedKey{"F11", {make::F11, false}},          NamedKey{"F12", {make::F12, false}},
};

// US layout: unshifted and shifted character of each make code from 02h to 35h.
constexpr std::string_view UNSHIFTED = "\0\0" "1234567890-=\0\0qwertyuiop[]\0\0asdfghjkl;'`\0\\zxcvbnm,./"sv;
// One index walks both strings, so they must stay equally long, with a NUL at each code that types
// no character here. The sv suffix keeps those NULs in the length.
constexpr std::string_view SHIFTED = "\0\0" "!@#$%^&*()_+\0\0QWERTYUIOP{}\0\0ASDFGHJKL:\"~\0|ZXCVBNM<>?"sv;
// clang-format on

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::optional<PhysicalKey> key_by_name(std::string_view name) {
  for (const NamedKey& named : NAMED_KEYS)
    if (equal_ignoring_case(named.name, name)) return named.key;
  // A lone "F" is too short for this branch and is looked up as a letter below.
  if ((name.size() == 2 || name.size() == 3) && (name[0] == 'F' || name[0] == 'f')) {
    int number = 0;
    for (char c : name.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      number = number * 10 + (c - '0');
    }
    // F5 is F1's code plus 4. F11 and F12 have matched in the table already, since their codes do
    // not follow F10's.
    if (number >= 1 && number <= 10)
      return PhysicalKey{static_cast<uint8_t>(make::F1 + number - 1), false};
    return std::nullopt;
  }
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    auto typed =
        key_for_character(static_cast<char>(std::tolower(static_cast<unsigned char>(name[0]))));
    if (typed) return typed->key;
  }
  return std::nullopt;
}

std::optional<TypedKey> key_for_character(char c) {
  if (c == ' ') return TypedKey{{make::SPACE, false}, false};
  // Without this a NUL would match the filler at index 0 and return make code 0.
  if (c == '\0') return std::nullopt;
  // 'a' is found at index 30, make code 1Eh; 'A' is at the same index in SHIFTED, so it gives the
  // same key with Shift.
  for (size_t code = 0; code < UNSHIFTED.size(); ++code) {
    if (UNSHIFTED[code] == c) return TypedKey{{static_cast<uint8_t>(code), false}, false};
    if (SHIFTED[code] == c) return TypedKey{{static_cast<uint8_t>(code), false}, true};
  }
  return std::nullopt;
}

}  // namespace pc
