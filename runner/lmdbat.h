#pragma once
// The program lmdbat: `lmdbat FILE.BAT [ARGUMENTS]` runs a batch file over the DOS drives
// of LMD_DRIVES and LMD_FLOPPIES, starting in the drive and directory of the working
// directory, with a DOS session of its own for the programs it runs.
#include <string>
#include <vector>

namespace runner {

// Before each of the runner's own lines on standard error.
inline constexpr char PROGRAM_NAME[] = "lmdbat";

// `arguments` are argv[1..]. 0 when the batch ran to its end, 1 when it could not be read
// (one line on standard error), 2 for a wrong use, 130 when Ctrl-C ended it, 128 + N when
// signal N ended a program. SIGTERM or SIGHUP ends lmdbat by that signal, after its program.
int run_lmdbat(const std::vector<std::string>& arguments);

}  // namespace runner
