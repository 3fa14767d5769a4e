#pragma once
// Expansion of a batch line, once, before it is parsed: %NAME% gives the variable's value
// (nothing when it is not set), %% a single %, %0..%9 the batch file's arguments (%0 its
// name as it was called). A % that starts nothing of these stays as it is. What a value
// holds is not expanded again.
#include <string>
#include <string_view>
#include <vector>

#include "runner/dos_environment.h"

namespace runner {

std::string expand_batch_line(std::string_view line, const DosEnvironment& env,
                              const std::vector<std::string>& arguments);

}  // namespace runner
