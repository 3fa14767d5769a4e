// What the window sends to the X server: after a key that moves the list cursor, only the
// two list rows it changed, not the whole window. The shell runs at scale 2 on Xvfb; the
// key goes in through XTest and key_damage_probe lists the rectangles XDamage reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

// Screen rows 48 to 78, the list's first two rows, at scale 2 across the whole width.
constexpr const char* TWO_LIST_ROWS = "1 rectangle(s), 79360 pixels: 1280x62+0+96\n";

TEST(PresentDamage, AKeyThatMovesTheListCursorSendsOnlyItsTwoRows) {
  const fs::path probe = lmd_test::built_program("key_damage_probe");
  if (!fs::exists(probe)) GTEST_SKIP() << "key_damage_probe is not built (no XDamage, XTest)";
  if (!lmd_test::on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  lmd_test::TempDrive drive("present_damage");
  lmd_test::XServer server(drive.root(), "1280x1024x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  for (const char* scene : {"A.POV", "B.POV", "C.POV"}) std::ofstream(drive.work() / scene);

  lmd_test::ChildOptions shell;
  shell.argv = {lmd_test::built_program("lmd")};
  shell.variables = {"DISPLAY=" + server.display(), "LMD_VIDEO=window", "LMD_SCALE=2",
                     "LMD_DRIVES=C=" + drive.root().string()};
  shell.directory = drive.work();
  shell.output = drive.root() / "lmd.out";
  lmd_test::ChildProcess lmd(shell);

  lmd_test::ChildOptions watch;
  watch.argv = {probe.string(), "4"};
  watch.variables = {"DISPLAY=" + server.display()};
  watch.output = drive.root() / "probe.out";
  lmd_test::ChildOutcome watched = lmd_test::ChildProcess(watch).wait(std::chrono::seconds(60));
  std::string report = read_bytes(drive.root() / "probe.out");
  ASSERT_TRUE(watched.exited(0)) << watched << "\n" << report;

  std::istringstream lines(report);
  std::string line;
  int keys = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("Down", 0) != 0 && line.rfind("Up", 0) != 0) continue;
    ++keys;
    EXPECT_NE((line + "\n").find(TWO_LIST_ROWS), std::string::npos) << line;
  }
  EXPECT_EQ(keys, 4) << report;
  EXPECT_NE(report.find("window 1280x960"), std::string::npos) << report;
}

}  // namespace
