/*
 * Raises INT 24h and collects the answer that the handler gives through answer() before the vector
 * call returns; without one the result is Fail.
 */
#include "pc/dos/critical_error.h"

namespace pc {

namespace {

constexpr uint8_t AH_WRITE = 0x01;
constexpr uint8_t AH_FAIL_RETRY_IGNORE_ALLOWED = 0x38;

}  // namespace

CriticalAnswer CriticalErrors::raise(int drive, uint8_t code, DiskAccess access) {
  if (in_handler_) return CriticalAnswer::Fail;
  // A write to drive 2 gives AH = 0x39 and so AX = 0x3902; a read gives 0x3802.
  uint8_t ah = AH_FAIL_RETRY_IGNORE_ALLOWED | (access == DiskAccess::Write ? AH_WRITE : 0);
  frame_ = CriticalErrorFrame{};
  frame_.ax = static_cast<uint16_t>(ah << 8 | (drive & 0xFF));
  frame_.di = code;
  answer_ = CriticalAnswer::Fail;
  answered_ = false;
  ++raised_count_;
  in_handler_ = true;
  vectors_.raise(vec::CRITICAL_ERROR);
  in_handler_ = false;
  return answered_ ? answer_ : CriticalAnswer::Fail;
}

void CriticalErrors::answer(CriticalAnswer answer) {
  if (!in_handler_ || answered_) return;
  answer_ = answer;
  answered_ = true;
}

}  // namespace pc
