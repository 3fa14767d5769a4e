#pragma once
// Where the 640x480 screen lies in a window of any size: the largest whole scale that
// fits (at least 1), centred, with black bars around it; a window smaller than the screen
// shows its top-left part. Nearest neighbour: each screen pixel is a scale x scale square.
#include <algorithm>

#include "pc/hardware/vga.h"

namespace pc {

struct WindowLayout {
  int scale = 1;
  int left = 0, top = 0;  // window pixel of the screen's top-left corner

  // The screen pixel under a window pixel; outside the picture the edge holds.
  int screen_x(int window_x) const {
    return std::clamp((window_x - left) / scale, 0, SCREEN_WIDTH - 1);
  }
  int screen_y(int window_y) const {
    return std::clamp((window_y - top) / scale, 0, SCREEN_HEIGHT - 1);
  }
  bool operator==(const WindowLayout&) const = default;
};

constexpr WindowLayout fit_screen(int window_width, int window_height) {
  int scale = std::max(1, std::min(window_width / SCREEN_WIDTH, window_height / SCREEN_HEIGHT));
  return WindowLayout{scale, std::max(0, (window_width - SCREEN_WIDTH * scale) / 2),
                      std::max(0, (window_height - SCREEN_HEIGHT * scale) / 2)};
}

}  // namespace pc
