#pragma once
// Where a program makes its private temporary directories: one rule for all of them.
// TMPDIR where it is set; if it names no directory (by a full path) that takes one, the
// user's own XDG_RUNTIME_DIR, then the system's temporary directory. Without TMPDIR the
// system's, then XDG_RUNTIME_DIR. A place that was tried and did not serve is said in one
// line, since every temporary file would fail there.
#include <string>
#include <vector>

#include "pc/files/environment.h"

namespace pc {

inline constexpr const char* SYSTEM_TEMPORARY_DIRECTORY = "/tmp";

struct TemporaryDirectory {
  std::string path;   // made, mode 0700; empty when no place took one
  std::string place;  // the directory it lies in
  std::string note;   // one line when the first place did not serve and another did
  std::string error;  // one line when no place took one
};

// Makes `prefix` followed by six letters and digits in the first place of the rule that
// takes it; `system` stands for the system's temporary directory.
TemporaryDirectory make_temporary_directory(const std::string& prefix, const Environment& env,
                                            const std::string& system = SYSTEM_TEMPORARY_DIRECTORY);

}  // namespace pc
