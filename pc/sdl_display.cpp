#include "pc/sdl_display.h"

namespace pc {

std::unique_ptr<Display> open_sdl_window(int, std::string& error) {
  error = "the window backend is not built yet";
  return nullptr;
}

}  // namespace pc
