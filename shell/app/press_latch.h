#pragma once
// One left-button press acts once: a left-button mouse event is acted on only while the
// latch is 0, and acting on it sets it to 1; any mouse event without the left button sets
// it back to 0. The main loop and the modal dialogs share it, so a press still held when
// a dialog opens does not act in it.
#include <cstdint>

namespace lmd {

extern int16_t press_latch;  // 0 at start

// After a loop that took mouse events without looking at them (a line entry), the latch
// follows the left button as the mouse driver reports it now: the release it swallowed
// would otherwise leave it set, and the next press in place would be lost.
void sync_press_latch();

}  // namespace lmd
