#pragma once
// Which host directory each DOS drive letter stands for, and how many floppy drives the
// equipment word reports.
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct DriveMapping {
  char letter = 'C';     // 'A'..'Z'
  std::string host_dir;  // absolute host path
};

struct DriveConfig {
  std::vector<DriveMapping> mappings{{'C', "/"}};
  int floppies = 1;  // 1 or 2
  // The host directory the DOS program starts in; empty: the process's working directory.
  std::string start_dir;
};

// Parses "A=/media/floppy;C=/;D=/home/me/scenes". On a malformed list returns false with
// a message and leaves `mappings` untouched.
bool parse_drive_list(std::string_view text, std::vector<DriveMapping>& mappings,
                      std::string& error);

}  // namespace pc
