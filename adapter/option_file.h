#pragma once
// The option file the start batch names, found as DOS finds a name: in any case.
#include <string>
#include <vector>

namespace adapter {

// The paths that `name` (relative to the working directory or absolute) may stand for: the
// entries of its directory that match its last part in any case, in byte order; the name
// itself when the directory cannot be listed but the name is there. DOS knows one file
// for a name in any case, so more than one is a directory DOS could not hold.
std::vector<std::string> find_option_files(const std::string& name);

// Reads the whole option file `name`. On failure returns false with one line of reason.
bool read_option_file(const std::string& name, std::string& text, std::string& error);

}  // namespace adapter
