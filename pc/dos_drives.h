#pragma once
// DOS drives over host directories.
#include "pc/drive_config.h"

namespace pc {

class DosDrives {
 public:
  explicit DosDrives(const DriveConfig& config);

 private:
  DriveConfig config_;
};

}  // namespace pc
