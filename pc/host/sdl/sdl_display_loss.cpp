#include "pc/host/sdl/sdl_display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

namespace pc {

namespace {

enum class Loss { Nothing, Connection, Destroyed, Wayland };

// Xlib's handlers are plain functions of the whole process; the last window is watched.
std::atomic<Loss> loss{Loss::Nothing};
::Display* watched_display = nullptr;
Window watched_window = 0;
XErrorHandler previous_error_handler = nullptr;
std::string display_name;

int on_io_error(::Display*) {
  loss.store(Loss::Connection);
  return 0;
}

// Xlib calls this after the IO error handler instead of exit(1); returning leaves the
// connection marked dead, and Xlib's calls on it do nothing from then on.
void on_io_error_exit(::Display*, void*) {}

// Requests on a window another client destroyed fail with BadWindow or BadDrawable.
int on_error(::Display* display, XErrorEvent* error) {
  if (watched_window != 0 && error->resourceid == watched_window) {
    loss.store(Loss::Destroyed);
    return 0;
  }
  return previous_error_handler ? previous_error_handler(display, error) : 0;
}

}  // namespace

DisplayLossGuard::DisplayLossGuard(SDL_Window* window) {
  loss.store(Loss::Nothing);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return;
  if (info.subsystem == SDL_SYSWM_X11) {
    watched_display = info.info.x11.display;
    watched_window = info.info.x11.window;
    const char* name = DisplayString(watched_display);
    display_name = name ? name : "";
    // The handlers stay for the process's life: Xlib reports errors late, and a request
    // about the window may fail after SDL destroyed it (SDL wakes a waiting loop with an
    // event sent to the window over a connection of its own).
    XErrorHandler previous = XSetErrorHandler(on_error);
    if (previous != on_error) previous_error_handler = previous;
    XSetIOErrorHandler(on_io_error);
    XSetIOErrorExitHandler(watched_display, on_io_error_exit, nullptr);
    // DestroyNotify reaches the program only as a window-manager event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  } else if (info.subsystem == SDL_SYSWM_WAYLAND) {
    wayland_display_ = info.info.wl.display;
    // The socket SDL connected to: libwayland's own default when the variable is unset.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    display_name = name && *name ? name : "wayland-0";
  }
}

std::string DisplayLossGuard::lost() const {
  switch (loss.load()) {
    case Loss::Connection:
      return "the connection to the X display '" + display_name + "' was lost";
    case Loss::Destroyed:
      return "another X client destroyed the window";
    case Loss::Wayland:
      return "the connection to the Wayland display '" + display_name + "' was lost";
    case Loss::Nothing:
      break;
  }
  return "";
}

void DisplayLossGuard::note_event(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg) return;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& x_event = message.msg.x11.event;
  if (x_event.type == DestroyNotify && x_event.xdestroywindow.window == watched_window)
    loss.store(Loss::Destroyed);
}

bool DisplayLossGuard::quit_was_loss() {
  if (!wayland_display_) return false;
  // libwayland-client is there already, loaded with SDL; it is looked up, not linked.
  void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (!library) return false;
  using GetError = int (*)(void*);
  auto get_error = reinterpret_cast<GetError>(dlsym(library, "wl_display_get_error"));
  bool broken = get_error && get_error(wayland_display_) != 0;
  dlclose(library);
  if (broken) loss.store(Loss::Wayland);
  return broken;
}

}  // namespace pc
