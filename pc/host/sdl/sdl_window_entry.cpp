#include "pc/host/sdl_window_entry.h"

#include "pc/host/sdl/sdl_window.h"

// Exported by name (the module hides every other symbol); the type is checked here.
extern "C" __attribute__((visibility("default"))) pc::Display* lmd_open_sdl_window(
    int scale, const pc::Speaker& speaker, std::string& error) {
  static_assert(std::is_same_v<decltype(&lmd_open_sdl_window), pc::OpenWindowEntry>);
  return pc::create_sdl_window(scale, speaker, error).release();
}
