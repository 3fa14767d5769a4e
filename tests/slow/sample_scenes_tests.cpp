// The sample scenes under assets/SCENES, each rendered by the real POV-Ray through the
// adapter from the option file the shell writes for a TARGA render with "High"
// antialiasing and "All", at a small size: each gives a picture, and not a blank one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t TGA_HEADER = 18;

TEST(SampleScenesTest, EachRendersThroughTheAdapter) {
  if (!fs::exists("/usr/bin/povray")) GTEST_SKIP() << "no /usr/bin/povray";
  fs::path scenes = fs::path(LMD_SOURCE_DIR) / "assets" / "SCENES";
  int rendered = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(scenes)) {
    std::string scene = entry.path().filename().string();
    std::string stem = entry.path().stem().string();
    ASSERT_EQ(entry.path().extension(), ".POV") << scene;
    EXPECT_LE(stem.size(), 8u) << scene;
    EXPECT_EQ(stem.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"), std::string::npos)
        << scene << " is no upper-case DOS name";

    lmd_test::TempDrive drive("scenes");
    fs::copy_file(entry.path(), drive.work() / scene);
    std::ofstream(drive.work() / "LMD.CFG")
        << " +i" << scene << " +o" << stem << ".TGA +w64 +h40 +a0.3 +q9 +ft -v +d +b30 +c +p +x";
    lmd_test::ChildOptions options;
    options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
    options.variables = {"LMD_POVRAY=/usr/bin/povray"};
    options.directory = drive.work();
    options.errors = drive.root() / "stderr.txt";
    lmd_test::ChildProcess adapter(options);
    lmd_test::ChildOutcome outcome = adapter.wait(std::chrono::seconds(60));
    EXPECT_TRUE(outcome.exited(0)) << scene << ": " << outcome;
    EXPECT_EQ(outcome.error_output.find("Parse Warning"), std::string::npos)
        << scene << ": " << outcome;

    std::string tga = lmd_test::read_bytes(drive.work() / (stem + ".TGA"));
    ASSERT_GE(tga.size(), TGA_HEADER + 64 * 40 * 3) << scene;
    EXPECT_EQ(tga[12] | tga[13] << 8, 64) << scene;
    EXPECT_EQ(tga[14] | tga[15] << 8, 40) << scene;
    std::set<std::string> colours;
    for (size_t at = TGA_HEADER; at + 3 <= TGA_HEADER + 64 * 40 * 3; at += 3)
      colours.insert(tga.substr(at, 3));
    EXPECT_GT(colours.size(), 100u) << scene << " looks blank";
    ++rendered;
  }
  EXPECT_GE(rendered, 3);
}

}  // namespace
