// The adapter's refusal of an output name that is the scene, with the real POV-Ray of the
// host: the scene is never written over, and a render under another name goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/povray_adapter_guard_fixture.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::PovrayAdapterGuardTest;
using lmd_test::read_bytes;

// As a user met it: the picture written over the scene by the real POV-Ray.
TEST_F(PovrayAdapterGuardTest, SlowTheRealPovRayNeverWritesOverTheScene) {
  if (!fs::exists("/usr/bin/povray")) GTEST_SKIP() << "no /usr/bin/povray";
  stub_ = "/usr/bin/povray";
  std::ofstream(drive.work() / "CHESS.POV") << "camera { location <0, 1, -3> look_at 0 }\n"
                                               "sphere { 0, 1 pigment { rgb 1 } }\n";
  const std::string scene = read_bytes(drive.work() / "CHESS.POV");
  lmd_test::ChildOutcome outcome = run(" +iCHESS.POV +oCHESS.POV +w32 +h24 -a +q9 +ft -v -d +c -p");
  EXPECT_TRUE(outcome.exited(1)) << outcome;
  EXPECT_EQ(read_bytes(drive.work() / "CHESS.POV"), scene);
  outcome = run(" +iCHESS.POV +oCHESS.TGA +w32 +h24 -a +q9 +ft -v -d +c -p");
  EXPECT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_EQ(read_bytes(drive.work() / "CHESS.POV"), scene);
}

}  // namespace
