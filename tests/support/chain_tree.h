#pragma once
// Drive C: laid out for the whole chain: C:\LUMIDESK with the built lmd, its logo and
// SCENES\CHESS.POV, C:\POVRAY with the built adapter, and C:\TMP.
#include <filesystem>

#include "tests/support/child_process.h"

namespace lmd_test {

inline void lay_out_chain(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  for (const char* dir : {"LUMIDESK/SCENES", "POVRAY", "TMP"}) fs::create_directories(root / dir);
  fs::create_symlink(built_program("lmd"), root / "LUMIDESK" / "lmd");
  fs::create_symlink(built_program("adapter/povray"), root / "POVRAY" / "povray");
  fs::copy_file(fs::path(LMD_SOURCE_DIR) / "assets" / "BILD.BMP", root / "LUMIDESK" / "BILD.BMP");
  fs::copy_file(fs::path(LMD_SOURCE_DIR) / "assets" / "SCENES" / "CHESS.POV",
                root / "LUMIDESK" / "SCENES" / "CHESS.POV");
}

}  // namespace lmd_test
