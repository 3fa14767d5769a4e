#pragma once
// DOS critical errors (INT 24h). A DOS call that cannot reach its disk raises the
// interrupt with AL = the drive (0 = A:) and the low byte of DI = the error code, and the
// handler on vector 24h answers. DOS's own handler on this machine answers Fail without
// a prompt, so a program without a handler of its own sees its calls fail silently.
#include <cstdint>

#include "pc/hardware/interrupt_vectors.h"

namespace pc {

// The error codes in the low byte of DI.
namespace critical_code {
inline constexpr uint8_t WRITE_PROTECTED = 0x00;
inline constexpr uint8_t UNKNOWN_UNIT = 0x01;
inline constexpr uint8_t DRIVE_NOT_READY = 0x02;
inline constexpr uint8_t GENERAL_FAILURE = 0x0C;
}  // namespace critical_code

enum class CriticalAnswer : uint8_t {
  Ignore = 0,  // fails the call too: a missing disk gives nothing to go on with
  Retry = 1,
  Abort = 2,            // the program ends
  Fail = 3,             // the call returns an error
  ReturnToProgram = 4,  // hardretn: straight back behind the call, which fails
};

// How often one call raises the error for a disk that stays not ready before it fails
// anyway, so that a handler that always answers Retry cannot hang the program.
inline constexpr unsigned CRITICAL_RETRY_LIMIT = 256;

// The exit code of a program that a critical error's Abort ended: the code of a quit, so
// that the start batch ends instead of running POV-Ray over a disk that is not there.
inline constexpr int CRITICAL_ABORT_EXIT_CODE = 0;

// The registers DOS loads for INT 24h. AH bit 0 is set for a write; bits 3-5 say that
// Fail, Retry and Ignore are allowed.
struct CriticalErrorFrame {
  uint16_t ax = 0, di = 0, bp = 0, si = 0;
};

enum class DiskAccess { Read, Write };

// The handler as harderr installs it: DI, AX, BP, SI in; the answer 0..3 out.
using ProgramCriticalHandler = int (*)(int errval, int ax, int bp, int si);

class CriticalErrors {
 public:
  explicit CriticalErrors(InterruptVectors& vectors) : vectors_(vectors) {}
  CriticalErrors(const CriticalErrors&) = delete;
  CriticalErrors& operator=(const CriticalErrors&) = delete;

  // Raises INT 24h and returns the handler's answer: Fail when nobody answers, and at
  // once while a handler runs (DOS takes no critical error inside one).
  CriticalAnswer raise(int drive, uint8_t code, DiskAccess access);

  // For the handler in charge: the registers of the error and the place for its answer.
  bool in_handler() const { return in_handler_; }
  const CriticalErrorFrame& frame() const { return frame_; }
  // The first answer counts; outside a handler it is ignored.
  void answer(CriticalAnswer answer);
  bool answered() const { return answered_; }

  // The program handler that harderr installed behind its own vector 24h code.
  void set_program_handler(ProgramCriticalHandler handler) { program_handler_ = handler; }
  ProgramCriticalHandler program_handler() const { return program_handler_; }

  unsigned raised_count() const { return raised_count_; }

 private:
  InterruptVectors& vectors_;
  CriticalErrorFrame frame_;
  CriticalAnswer answer_ = CriticalAnswer::Fail;
  bool answered_ = false;
  bool in_handler_ = false;
  ProgramCriticalHandler program_handler_ = nullptr;
  unsigned raised_count_ = 0;
};

}  // namespace pc
