#pragma once
// Host input from SDL's events into the machine: keys as scan code set 1 bytes of the
// physical key, the pointer in screen pixels, the buttons. Only the window uses it.
#include <bitset>

#include "pc/host/display.h"
#include "pc/host/window_layout.h"
#include "pc/script/key_names.h"

union SDL_Event;

namespace pc {

class SdlInput {
 public:
  // Hands one event to `input` if it is keyboard or mouse input; false for other events.
  // Motion is held back until another event or flush(): the program hears where the
  // pointer is when something else happens or a burst of motion ends, as a driver
  // polling the mouse would.
  bool handle(const SDL_Event& event, HostInput& input);
  void flush(HostInput& input);
  // Sends the breaks of all keys held down, for a window that lost the keyboard: keys let
  // go in another window would otherwise stay down for the program.
  void release_held_keys(HostInput& input);
  // Where the screen lies in the window, for pointer positions in window pixels.
  void set_layout(WindowLayout layout) { layout_ = layout; }

 private:
  static size_t key_index(PhysicalKey key) { return key.make | (key.extended ? 0x100u : 0u); }
  void move_pointer(int x, int y, HostInput& input);

  WindowLayout layout_;
  std::bitset<0x200> held_;              // keys whose make went out and whose break did not
  int pointer_x_ = -1, pointer_y_ = -1;  // last position handed to the machine
  bool motion_ = false;
  int motion_x_ = 0, motion_y_ = 0;
};

}  // namespace pc
