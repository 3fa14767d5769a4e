#pragma once
// Reading a whole host file: batch files, input scripts, the DOS session.
#include <string>

namespace pc {

// The bytes of the regular file at `path`; false with a short reason ("not a file", the
// system's error text, "cannot read it") otherwise.
bool read_host_file(const std::string& path, std::string& text, std::string& error);

}  // namespace pc
