#pragma once
// The shell's own answer to DOS critical errors: the error is recorded for the disk error
// dialog and the failing call returns an error, without any prompt.
#include <cstdint>

namespace lmd {

// The last critical error not yet shown. crit_error_recorded tells a record apart from
// nothing, since code 0 (write protect) is a real error.
extern uint8_t crit_error_code;
extern uint8_t crit_error_drive;  // 0 = A:
extern uint8_t crit_error_recorded;

// Stores code (low byte of errval) and drive (AL of ax), then fails the call: hardresume
// with 3 on DOS 3 or later, else hardretn with 0. Its answer is the one given there, so
// what it returns afterwards is not used.
int critical_error_handler(int errval, int ax, int bp, int si);

// Start-up, after the screen is drawn and before the first directory scan: keeps the
// vector 24h in old_int24_vector, then installs critical_error_handler with harderr.
void install_critical_error_handler();

}  // namespace lmd
