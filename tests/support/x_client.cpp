/*
 * Connects to the display, destroys one window by its decimal id, and waits for the server before
 * disconnecting.
 */
#include "tests/support/x_client.h"

#include <X11/Xlib.h>

namespace lmd_test {

bool destroy_window_from_another_client(const std::string& display, const std::string& id) {
  ::Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  XDestroyWindow(x, static_cast<Window>(std::stoul(id)));
  XSync(x, False);
  XCloseDisplay(x);
  return true;
}

}  // namespace lmd_test
