#pragma once
// The door into the window module (lmd-sdl.so, beside the programs): the one symbol it
// exports, which opens the SDL window. The module is loaded only when a window opens, so a
// headless run loads nothing of SDL. Both sides are built from one tree, so the machine's
// classes cross the door unchanged.
#include <string>

#include "pc/hardware/speaker.h"
#include "pc/host/display.h"

namespace pc {

inline constexpr char WINDOW_MODULE_FILE[] = "lmd-sdl.so";
inline constexpr char WINDOW_ENTRY_SYMBOL[] = "lmd_open_sdl_window";

// Returns a window the caller owns, or null with `error` set. `speaker` must outlive it.
using OpenWindowEntry = Display* (*)(int scale, const Speaker& speaker, std::string& error);

}  // namespace pc
