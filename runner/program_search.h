#pragma once
// Which file a command name stands for, looked up as DOS did: a name without extension
// tries NAME.COM, NAME.EXE, NAME.BAT and then the host program NAME itself, first in the
// current directory and then in each directory of the DOS PATH (never the host's PATH);
// a name with .COM or .EXE runs that file or, failing it, the host program without the
// extension (so "lmd.exe" runs lmd); a name with .BAT runs that batch file; a name with a
// drive or a directory is looked up there alone. Names are found case-insensitively, one
// listing of each directory searched; a program must be executable by this process, a
// batch file readable. A link that leads out of the DOS drives is found, marked, and must
// not be run or read.
#include <optional>
#include <string>
#include <string_view>

#include "pc/dos/dos_drives.h"

namespace runner {

enum class ProgramKind { Host, Batch };

struct FoundProgram {
  ProgramKind kind = ProgramKind::Host;
  std::string host_path;
  bool off_drives = false;
};

std::optional<FoundProgram> find_program(std::string_view name, std::string_view dos_path,
                                         pc::DosDrives& drives);

}  // namespace runner
