#pragma once
// The headless test machine with a test's drive as C:, the one drive most tests need.
#include "pc/machine.h"
#include "tests/support/temp_drive.h"

namespace lmd_test {

enum class StartIn { drive_root, work };

inline pc::MachineConfig drive_c_config(const TempDrive& drive, StartIn start = StartIn::work) {
  pc::MachineConfig config = pc::headless_test_config();
  config.drives.mappings = {{'C', drive.root().string()}};
  if (start == StartIn::work) config.drives.start_dir = drive.work().string();
  return config;
}

}  // namespace lmd_test
