#pragma once
// The main loop: takes events from input_queue one after the other and acts on the key
// bindings; when nothing waits it gives the time slice away.
#include <cstdint>

namespace lmd {

// Never returns: every end of a run goes through exit_shell.
[[noreturn]] void run_event_loop();

// Runs the action bound to a key code (Esc, Alt-E, F9, Alt-P, F10, Alt-R); false for any
// other code.
bool run_key_binding(uint16_t code);

// Write LMD.CFG and end with EXIT_RENDER, or EXIT_PREVIEW after the preview preset. If
// the file cannot be written the user is told, the settings stay as they were and the
// shell goes on, so the start batch never renders a stale or missing file.
void do_render();
void do_preview();

}  // namespace lmd
