/*
 * Turns SDL keyboard and mouse events into scan code bytes, pointer moves and button changes for
 * the machine. Motion is only stored; the next key or button event, or the caller's flush(), sends
 * the newest position first, so input keeps its order. Key events also update held_, which
 * supplies the state of Ctrl and the breaks sent by release_held_keys().
 */
#include "pc/host/sdl/sdl_input.h"

#include <SDL.h>

#include "pc/hardware/scan_codes.h"
#include "pc/host/sdl/sdl_keymap.h"

namespace pc {

namespace {

std::optional<MouseButton> mouse_button(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return MouseButton::Left;
    case SDL_BUTTON_RIGHT:
      return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::Middle;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool SdlInput::handle(const SDL_Event& event, HostInput& input) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      motion_ = true;
      motion_x_ = event.motion.x;
      motion_y_ = event.motion.y;
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      flush(input);
      const SDL_KeyboardEvent& key = event.key;
      KeyAction action = key.type == SDL_KEYUP ? KeyAction::Release
                         : key.repeat          ? KeyAction::Repeat
                                               : KeyAction::Press;
      // Read before this event changes held_, so it tells of a Ctrl that went down earlier.
      bool ctrl_held =
          held_[key_index({make::CTRL, false})] || held_[key_index({make::CTRL, true})];
      ScanBytes bytes = set1_bytes(key.keysym.scancode, action, ctrl_held);
      for (uint8_t i = 0; i < bytes.count; ++i) input.scan_code(bytes.bytes[i]);
      // Keys without a single make code never enter held_, so no break is made up for them later.
      if (std::optional<PhysicalKey> physical = set1_key(key.keysym.scancode))
        held_[key_index(*physical)] = action != KeyAction::Release;
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      flush(input);
      std::optional<MouseButton> button = mouse_button(event.button.button);
      if (!button) return true;
      move_pointer(event.button.x, event.button.y, input);
      input.mouse_button(*button, event.type == SDL_MOUSEBUTTONDOWN);
      return true;
    }
    default:
      return false;
  }
}

void SdlInput::flush(HostInput& input) {
  if (motion_) move_pointer(motion_x_, motion_y_, input);
  motion_ = false;
}

void SdlInput::release_held_keys(HostInput& input) {
  for (size_t index = 0; index < held_.size(); ++index) {
    if (!held_[index]) continue;
    // Bit 8 marks an extended key: index 0x148 sends the prefix, then 0x48 with the release bit.
    if (index & 0x100) input.scan_code(make::EXTENDED_PREFIX);
    input.scan_code(static_cast<uint8_t>((index & 0x7F) | make::RELEASE));
  }
  held_.reset();
}

void SdlInput::move_pointer(int x, int y, HostInput& input) {
  x = layout_.screen_x(x);
  y = layout_.screen_y(y);
  // Compared in screen pixels: at scale 2 with no left bar, window x 10 and 11 both give 5.
  if (x == pointer_x_ && y == pointer_y_) return;
  pointer_x_ = x;
  pointer_y_ = y;
  input.mouse_moved(x, y);
}

}  // namespace pc
