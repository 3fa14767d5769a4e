#pragma once
// The shell's globals back as the program finds them when it starts: default render
// settings, no latched press, an empty directory table, a fresh mouse handler and graphics
// library. Tests in one process share these, so each fixture starts from here.
#include "shell/app/directory_table.h"
#include "shell/app/press_latch.h"
#include "shell/app/render_settings.h"
#include "shell/app/scene_place.h"
#include "shell/input/mouse.h"
#include "shell/platform/graphics.h"

namespace lmd_test {

// Before the graphics are opened: it forgets an open graphics mode.
inline void reset_shell_state() {
  lmd::render_settings = lmd::RenderSettings{};
  lmd::forget_scene_place();
  lmd::press_latch = 0;
  lmd::clear_entries();
  lmd::reset_mouse_handler();
  lmd::reset_graphics_library();
}

}  // namespace lmd_test
