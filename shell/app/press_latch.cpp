/*
 * Keeps the shared latch; without a mouse object, syncing clears it.
 */
#include "shell/app/press_latch.h"

#include "shell/input/mouse.h"

namespace lmd {

int16_t press_latch = 0;

void sync_press_latch() { press_latch = input_mouse && (input_mouse->get_buttons() & 1) ? 1 : 0; }

}  // namespace lmd
