#pragma once
// The SDL2 window: title "LUMIDESK", 640x480 at an integer scale, the driver's pointer
// drawn over the frame, the speaker's sound through SDL audio. It lives in the window
// module, loaded here on the first call (pc/host/sdl_window_entry.h).
// LMD_TRACE_FIRST_FRAME=1 reports the first presented frame (pc/host/first_frame_trace.h).
#include <memory>
#include <string>

#include "pc/hardware/speaker.h"
#include "pc/host/display.h"

namespace pc {

// scale 0 picks 2 where the desktop has room, else 1. Returns null with `error` set
// when no window can be opened. `speaker` must outlive the window.
std::unique_ptr<Display> open_sdl_window(int scale, const Speaker& speaker, std::string& error);

}  // namespace pc
