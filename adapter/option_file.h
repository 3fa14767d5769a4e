#pragma once
// The option file the start batch names, found as DOS finds a name: in any case.
#include <string>

namespace adapter {

// The path of `name` (relative to the working directory or absolute): the name itself if
// it exists, else the one entry of its directory that matches its last part in any case.
// Empty if there is none.
std::string find_option_file(const std::string& name);

// Reads the whole option file `name`. On failure returns false with one line of reason.
bool read_option_file(const std::string& name, std::string& text, std::string& error);

}  // namespace adapter
