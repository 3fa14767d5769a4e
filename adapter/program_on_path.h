#pragma once
// Finding a host program on a search path as execvp would, without running it: POV-Ray,
// ssh, GNU parallel, ffmpeg, setpriv.
#include <string>

namespace adapter {

// The program `name` names: `name` itself when it holds a slash, else the first regular,
// executable file of that name on `search_path` (an empty entry is the working directory)
// that is not the file `self` (empty: none is passed over). Empty if none is found.
std::string find_host_program(const std::string& name, const std::string& search_path,
                              const std::string& self = "");

// Both name one file (compared by device and inode, so links count as the file).
bool same_host_file(const std::string& a, const std::string& b);

}  // namespace adapter
