#pragma once
// The main loop: takes events from input_queue one after the other and offers each to the
// objects of main_screen in a fixed order (mouse) or to the scene list and then the key bindings
// (keys); when nothing waits it gives the time slice away.
#include <cstdint>

#include "shell/app/main_screen.h"
#include "shell/input/event.h"

namespace lmd {

// Never returns: every end of a run goes through exit_shell.
[[noreturn]] void run_event_loop();

// One event as the loop handles it. A left-button press acts once (press_latch); a press
// that no object takes does nothing.
void dispatch_event(Event event);

// Runs the action bound to a key code (Esc, Alt-E, F9, Alt-P, F10, Alt-R); false for any
// other code.
bool run_key_binding(uint16_t code);

// Entry n (1-based) of the directory table: a "\" entry is entered, a scene is chosen and
// shown with its output name. An n outside the table does nothing.
void open_entry(int16_t n);

// Flash the button, write LMD.CFG and end with EXIT_RENDER, or EXIT_PREVIEW after the
// preview preset. If the file cannot be written the user is told (standard error and a
// notice on the screen), the settings stay as they were and the shell goes on, so the
// start batch never renders a stale or missing file.
void do_render();
void do_preview();

}  // namespace lmd
