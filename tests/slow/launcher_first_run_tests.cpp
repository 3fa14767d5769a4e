// The first run of the installed lumidesk command, which makes the user's folder and runs
// the chain to a render, and a later run from an install in another prefix.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/launcher_fixture.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::LauncherTest;
using lmd_test::read_bytes;

TEST_F(LauncherTest, TheFirstRunMakesTheFolderAndRendersAndALaterInstallElsewhereStillRuns) {
  std::ofstream(drive.root() / "round1.txt") << "dblclick 100 55\n"  // CHESS.POV
                                                "click 157 347\n"    // Display "Text"
                                                "click 37 298\n"     // 320x200
                                                "click 327 332\n"    // TARGA
                                                "key F10\n";
  std::ofstream(drive.root() / "round2.txt") << "key Esc\n";
  const std::string rounds = "LMD_INPUT=" + (drive.root() / "round1.txt").string() + ";" +
                             (drive.root() / "round2.txt").string();
  lmd_test::ChildOutcome first = launch({}, home().c_str(), {}, {rounds});
  ASSERT_TRUE(first.exited(0)) << first << output;

  const fs::path programs = fs::canonical(prefix() / "libexec" / "lumidesk");
  EXPECT_NE(output.find("lumidesk: made " + user_dir().string() + " with the sample scenes\n"),
            std::string::npos)
      << output;
  EXPECT_NE(
      output.find("lumidesk: DOS drives: C: = " + programs.parent_path().string() +
                  ", D: = " + user_dir().parent_path().string() + ", E: = " + home().string()),
      std::string::npos)
      << output;
  for (const char* file : {"CHESS.POV", "GLASS.POV", "RINGS.POV", "STILL.POV", "BILD.BMP"})
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(user_dir() / file))) << file;
  EXPECT_EQ(fs::read_symlink(user_dir() / "lmd"), programs / "lmd");
  const std::string batch = read_bytes(user_dir() / "start.bat");
  EXPECT_NE(batch.find("D:\r\ncd \\\r\ncd lumidesk\r\nlmd.exe\r\n"), std::string::npos) << batch;
  EXPECT_NE(batch.find("C:\\lumidesk\\povray lmd.cfg\r\n"), std::string::npos) << batch;
  const std::string picture = read_bytes(user_dir() / "CHESS.TGA");
  ASSERT_GE(picture.size(), 18u) << "POV-Ray rendered no CHESS.TGA";
  EXPECT_EQ(static_cast<uint8_t>(picture[12]) | static_cast<uint8_t>(picture[13]) << 8, 320);
  EXPECT_EQ(static_cast<uint8_t>(picture[14]) | static_cast<uint8_t>(picture[15]) << 8, 200);

  // The same folder under an install in another prefix, the first one gone: the link to
  // the shell follows the programs and the loop runs (Esc ends it).
  const fs::path moved = drive.root() / "elsewhere";
  install(moved);
  fs::remove_all(prefix());
  std::ofstream(drive.root() / "esc.txt") << "key Esc\n";
  lmd_test::ChildOutcome again =
      launch({}, home().c_str(), {}, {"LMD_INPUT=" + (drive.root() / "esc.txt").string()}, moved);
  ASSERT_TRUE(again.exited(0)) << again << output;
  EXPECT_EQ(output.find("made"), std::string::npos) << output;
  EXPECT_EQ(fs::read_symlink(user_dir() / "lmd"),
            fs::canonical(moved / "libexec" / "lumidesk") / "lmd");
}

}  // namespace
