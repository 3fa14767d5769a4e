#pragma once
// The SDL2 window: title "LUMIDESK", 640x480 logical size at an integer scale.
#include <memory>
#include <string>

#include "pc/display.h"

namespace pc {

// scale 0 picks 2 where the desktop has room, else 1. Returns null with `error` set
// when no window can be opened.
std::unique_ptr<Display> open_sdl_window(int scale, std::string& error);

}  // namespace pc
