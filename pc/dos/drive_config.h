#pragma once
// Which host directory each DOS drive letter stands for, and how many floppy drives the
// equipment word reports, read from LMD_DRIVES and LMD_FLOPPIES: the machine, lmdbat and
// the adapter read them here alike, so that all agree on what C:\X is.
#include <string>
#include <string_view>
#include <vector>

#include "pc/files/environment.h"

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

// Reads LMD_DRIVES and LMD_FLOPPIES from `env`. A bad value adds one line to `warnings`
// and leaves its default (C=/, one floppy drive).
DriveConfig read_drive_config(const Environment& env, std::vector<std::string>& warnings);

}  // namespace pc
