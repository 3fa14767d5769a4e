#pragma once
// SIGINT as the machine sees it: a flag the handler sets, and a sleep that a SIGINT ends
// even when it comes just before the sleep begins, so a wait with no deadline cannot miss it.
#include <cstdint>

namespace pc {

// Waits with this timeout last until a signal comes.
inline constexpr uint64_t NO_DEADLINE_US = UINT64_MAX;

// From the signal handler (async-signal-safe).
void note_interrupt_signal();
// True once for each SIGINT noted since the last call.
bool take_interrupt_signal();

// Sleeps for `timeout_us` (NO_DEADLINE_US: until a signal), or not at all while a noted
// SIGINT waits to be taken. Any signal handled meanwhile ends the sleep.
void sleep_until_signal(uint64_t timeout_us);

}  // namespace pc
