#pragma once
// The shell's hold on the keyboard (vector 09h), Ctrl-Break (1Bh) and Ctrl-C (23h), and
// the two heap objects the input handlers fill: input_queue and input_mouse.
#include <cstdint>

namespace lmd {

// Creates input_queue and input_mouse, hooks the three vectors, resets the mouse driver
// and gives it mouse_handler. If either object cannot be made nothing is hooked and
// both stay null.
void install_input();
// Resets the mouse driver (no more callbacks), puts the three vectors back, frees the
// objects. Safe when install_input hooked nothing.
void remove_input();

// On vector 09h: chains to the previous handler, then turns the key the BIOS stored, or
// a change of the shift state, into one key event.
void keyboard_handler();
// On vectors 1Bh and 23h: only notes the break, so the program goes on.
void break_handler();

// The BIOS shift-state byte at 0040:0017.
uint8_t read_shift_state();

// Set by break_handler; the keyboard handler clears it and drops the null key of
// Ctrl-Break.
extern uint16_t break_pending;
// The shift byte last reported, first recorded before the shell's start-up runs.
extern uint8_t last_shift;

}  // namespace lmd
