#pragma once
// What the graphics library keeps between calls, as BGI does: the registrations, the last
// error and the drawing settings. Shared by the graphics_*.cpp files only.
#include <cstdint>
#include <string>

#include "pc/hardware/vga.h"
#include "shell/platform/graphics.h"

namespace lmd::gfx {

struct TextStyle {
  int font = DEFAULT_FONT;
  int direction = HORIZ_DIR;
  int charsize = 1;
  int horiz = LEFT_TEXT;
  int vert = TOP_TEXT;
};

struct GraphicsContext {
  bool driver_registered = false;
  bool gothic_registered = false;
  int result = grOk;
  std::string host_error;
  uint8_t color = WHITE;
  int fill_pattern = SOLID_FILL;
  uint8_t fill_color = WHITE;
  int16_t cp_x = 0, cp_y = 0;
  TextStyle text;
};

GraphicsContext& context();
void set_result(int code);
// The screen to draw on; null (and grNoInitGraph) outside graphics mode.
pc::Vga* screen();

// The PC's int is 16 bits: every coordinate passes through this first.
inline int coord(int value) { return static_cast<int16_t>(value); }

inline uint8_t colour_number(int color) { return static_cast<uint8_t>(color & 15); }

}  // namespace lmd::gfx
