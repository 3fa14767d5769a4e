#pragma once
// Reading host files: batch files, input scripts, the DOS session, the option file, the
// logo. Only regular files are read, and opening one never blocks: a FIFO or a device in
// place of a file is refused instead of waiting for a writer that never comes.
#include <string>

namespace pc {

// A descriptor for reading the regular file at `path` (a link to one is followed), in
// blocking mode again once it is open; -1 with errno set otherwise, EINVAL for a file that
// is not regular.
int open_regular_file(const char* path);

// The bytes of the regular file at `path`; false with a short reason ("not a file", the
// system's error text, "cannot read it") otherwise.
bool read_host_file(const std::string& path, std::string& text, std::string& error);

}  // namespace pc
