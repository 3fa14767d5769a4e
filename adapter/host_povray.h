#pragma once
// Finding and running the host's POV-Ray.
#include <string>
#include <vector>

#include "adapter/status_filter.h"

namespace adapter {

// The POV-Ray to run: `chosen` (LMD_POVRAY) when it is not empty, a name without a slash
// looked up on `search_path`; else the first `povray` on `search_path` that is not the
// file `self` (this adapter, which may itself be on the path). Empty if none is found.
std::string find_host_povray(const std::string& chosen, const std::string& search_path,
                             const std::string& self);

// Runs `program` with `arguments` (argv[0] is "povray") directly, never through a shell,
// and waits for it, its status output shown as `output` says (see run_with_status).
// Interrupts from the terminal reach POV-Ray, which stops its render, and the adapter
// lives on to tidy up; a signal the adapter was started with ignored stays ignored for
// both. Returns POV-Ray's exit code, 128 + the signal when a signal ended
// it, or 127 (with a line on standard error) when it could not be started. What its
// statistics say it cost goes to `times`, and how its output says it ended to `ending`, if
// given.
int run_host_povray(const std::string& program, const std::vector<std::string>& arguments,
                    StatusOutput output, PovrayTimes* times = nullptr, PovrayEnd* ending = nullptr);

}  // namespace adapter
