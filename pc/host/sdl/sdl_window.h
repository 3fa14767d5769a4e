#pragma once
// Inside the window module: the SDL2 window itself (see pc/host/sdl_display.h for what it shows).
#include <memory>
#include <string>

#include "pc/hardware/speaker.h"
#include "pc/host/display.h"

namespace pc {

std::unique_ptr<Display> create_sdl_window(int scale, const Speaker& speaker, std::string& error);

}  // namespace pc
