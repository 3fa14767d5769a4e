#include "shell/app/critical_error.h"

#include "shell/app/lifecycle.h"
#include "shell/platform/dos.h"

namespace lmd {

namespace {

constexpr int CRITICAL_ERROR_VECTOR = 0x24;
constexpr int FAIL_THE_CALL = 3;  // DOS 3 and later: the call returns an error

}  // namespace

uint8_t crit_error_code = 0;
uint8_t crit_error_drive = 0;
uint8_t crit_error_recorded = 0;

// Runs inside the failing DOS call: it only records, and never lets DOS retry, ignore or
// end the program; trying again is the user's choice in the dialog.
int critical_error_handler(int errval, int ax, int, int) {
  crit_error_code = static_cast<uint8_t>(errval & 0xFF);
  crit_error_drive = static_cast<uint8_t>(ax & 0xFF);
  crit_error_recorded = 1;
  if (_osmajor >= 3)
    hardresume(FAIL_THE_CALL);
  else
    hardretn(0);
  return FAIL_THE_CALL;
}

void install_critical_error_handler() {
  old_int24_vector = getvect(CRITICAL_ERROR_VECTOR);
  harderr(critical_error_handler);
}

}  // namespace lmd
