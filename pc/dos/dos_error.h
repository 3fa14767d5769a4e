#pragma once
// The DOS error codes that the drive and file services report (INT 21h extended errors).
#include <cstdint>

namespace pc {

enum class DosError : uint8_t {
  None = 0x00,
  FileNotFound = 0x02,
  PathNotFound = 0x03,  // also: a path too long for DOS, ".." of a root, a way out of the root
  AccessDenied = 0x05,
  InvalidDrive = 0x0F,
  NoMoreFiles = 0x12,
  FailOnCriticalError = 0x53,  // the critical-error handler answered Fail (or gave up)
};

}  // namespace pc
