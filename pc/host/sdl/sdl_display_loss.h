#pragma once
// Keeps a lost display from ending the program behind its back. Xlib's default handlers end
// the process with exit code 1 when the connection to the X server breaks (the server
// ended, or the client was killed with XKillClient, as `xdotool windowkill` does), and
// when a request names the window after another client destroyed it. While a guard lives
// these only mark the display as lost; the window then ends the program as if it were
// closed. On Wayland SDL turns a broken connection into a quit event; the guard tells that
// one apart from a closed window by the connection's error.
#include <string>

struct SDL_Window;
union SDL_Event;

namespace pc {

class DisplayLossGuard {
 public:
  // Watches the connection and window of `window`, whichever window system SDL uses.
  explicit DisplayLossGuard(SDL_Window* window);
  DisplayLossGuard(const DisplayLossGuard&) = delete;
  DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;

  // Why the window is gone, or empty while it is there.
  std::string lost() const;
  // Notes an X event SDL passed on (SDL_SYSWMEVENT) that destroyed the window.
  void note_event(const SDL_Event& event);
  // SDL asked to quit: true when that is a broken Wayland connection, not the user.
  bool quit_was_loss();

 private:
  void* wayland_display_ = nullptr;
};

}  // namespace pc
