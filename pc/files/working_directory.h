#pragma once
// The host's working directory as a name.
#include <string>

namespace pc {

// The absolute name of the working directory, whatever its length; empty with errno set
// when it has none (it was removed, or a part of it cannot be read).
std::string working_directory();

}  // namespace pc
