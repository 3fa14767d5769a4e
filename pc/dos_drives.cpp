/*
 * Keeps its own copy of the configuration it is given.
 */
#include "pc/dos_drives.h"

namespace pc {

DosDrives::DosDrives(const DriveConfig& config) : config_(config) {}

}  // namespace pc
