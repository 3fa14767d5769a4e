// The whole chain as a user runs it, every program real: setup writes start.bat from its
// four answers, lmdbat runs it, lmd (headless, one input script a round) picks a scene
// in a sub-directory and sets the options, F10 writes LMD.CFG, the POV-Ray adapter has the
// host's POV-Ray render the scene, lmd starts again and Esc ends the batch.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/chain_tree.h"
#include "tests/support/child_process.h"
#include "tests/support/start_bat.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

struct TgaSize {
  int width = 0, height = 0;
};

// Width and height from a Targa file's header; zero when it has none.
TgaSize tga_size(const fs::path& path) {
  std::string bytes = read_bytes(path);
  if (bytes.size() < 18) return {};
  auto word = [&](size_t at) {
    return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  return {word(12), word(14)};
}

class ChainEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override { lmd_test::lay_out_chain(drive.root()); }

  fs::path scenes() const { return drive.root() / "LUMIDESK" / "SCENES"; }
  std::string host(const char* relative) const { return (drive.root() / relative).string(); }

  // `path` is the program's place in the build tree; its outputs are named by its file name.
  lmd_test::ChildOptions program(const std::string& path, std::vector<std::string> args) {
    const std::string name = fs::path(path).filename().string();
    lmd_test::ChildOptions options;
    options.argv = {lmd_test::built_program(path)};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    // D: holds the built programs, so that the links to them stay on the DOS drives.
    options.variables = {"LMD_DRIVES=C=" + drive.root().string() + ";D=" + LMD_BINARY_DIR,
                         "TMPDIR=" + (drive.root() / "TMP").string()};
    options.directory = drive.root();
    options.output = drive.root() / (name + ".out");
    options.errors = drive.root() / (name + ".err");
    return options;
  }

  lmd_test::TempDrive drive{"chain"};
};

TEST_F(ChainEndToEndTest, SetupTheBatchTheShellAndPovRayRenderTheChosenScene) {
  std::ofstream(drive.root() / "answers.txt") << "C:\nLUMIDESK\nC:\nPOVRAY\n";
  lmd_test::ChildOptions setup = program("setup/setup", {});
  setup.input = drive.root() / "answers.txt";
  lmd_test::ChildOutcome written = lmd_test::ChildProcess(setup).wait();
  ASSERT_TRUE(written.exited(0)) << written;
  ASSERT_TRUE(fs::exists(drive.root() / "start.bat"));

  // Round one: into SCENES (the third row, after \. and \..), CHESS.POV by a double click
  // on the first row, Display "Text", 160x100, TARGA, F10. Round two: Esc.
  std::ofstream(drive.root() / "round1.txt") << "dblclick 100 85\n"
                                                "dblclick 100 55\n"
                                                "click 157 347\n"
                                                "click 37 282\n"
                                                "click 327 332\n"
                                                "key F10\n";
  std::ofstream(drive.root() / "round2.txt") << "key Esc\n";
  // A batch around start.bat shows where DOS stands once it has ended.
  std::ofstream(drive.root() / "OUTER.BAT", std::ios::binary)
      << "@echo off\r\ncall start.bat\r\ncd\r\n";
  lmd_test::ChildOptions batch = program("lmdbat", {"OUTER.BAT"});
  batch.variables.push_back("LMD_VIDEO=headless");
  batch.variables.push_back("LMD_INPUT=" + host("round1.txt") + ";" + host("round2.txt"));
  lmd_test::ChildOutcome ran = lmd_test::ChildProcess(batch).wait(std::chrono::seconds(120));
  std::string output = read_bytes(drive.root() / "lmdbat.out");
  ASSERT_TRUE(ran.exited(0)) << ran << "\nstdout: " << output;

  EXPECT_EQ(read_bytes(scenes() / "LMD.CFG"),
            " +iCHESS.POV +oCHESS.TGA +w160 +h100 -a +q2 +ft +v -d +b30 +c +p +x");
  TgaSize size = tga_size(scenes() / "CHESS.TGA");
  EXPECT_EQ(size.width, 160) << ran;
  EXPECT_EQ(size.height, 100) << ran;
  EXPECT_FALSE(fs::exists(drive.root() / "LUMIDESK" / "LMD.CFG"))
      << "written where the user browsed";
  EXPECT_NE(output.find("C:\\LUMIDESK"), std::string::npos)
      << "Esc put the shell's start directory back: " << output;
}

// The user picks SCENES\CHESS.POV, then browses into OTHER, which holds a namesake that
// POV-Ray cannot parse, and presses F10: the scene picked is the one rendered, beside it.
TEST_F(ChainEndToEndTest, APickedSceneIsRenderedAfterBrowsingToANamesake) {
  fs::path other = drive.root() / "LUMIDESK" / "OTHER";
  fs::create_directories(other);
  std::ofstream(other / "chess.pov") << "this is no scene\n";
  std::ofstream(drive.root() / "start.bat", std::ios::binary) << lmd_test::START_BAT;
  // LUMIDESK lists \., \.., \OTHER, \SCENES: into SCENES (row 4), CHESS.POV (row 1), back
  // up (row 3: \..), into OTHER (row 3), Display "Text", TARGA, F10; then Esc (after a Space
  // that would close the notice of a failed render).
  std::ofstream(drive.root() / "round1.txt") << "dblclick 100 100\n"
                                                "dblclick 100 55\n"
                                                "dblclick 100 85\n"
                                                "dblclick 100 85\n"
                                                "click 157 347\n"
                                                "click 327 332\n"
                                                "key F10\n";
  std::ofstream(drive.root() / "round2.txt") << "key Space\nkey Esc\n";
  lmd_test::ChildOptions batch = program("lmdbat", {"start.bat"});
  batch.variables.push_back("LMD_VIDEO=headless");
  batch.variables.push_back("LMD_INPUT=" + host("round1.txt") + ";" + host("round2.txt"));
  lmd_test::ChildOutcome ran = lmd_test::ChildProcess(batch).wait(std::chrono::seconds(120));
  ASSERT_TRUE(ran.exited(0)) << ran << "\nstderr: " << read_bytes(drive.root() / "lmdbat.err");

  EXPECT_EQ(read_bytes(scenes() / "LMD.CFG"),
            " +iCHESS.POV +oCHESS.TGA +w160 +h100 -a +q2 +ft +v -d +b30 +c +p +x");
  TgaSize size = tga_size(scenes() / "CHESS.TGA");
  EXPECT_EQ(size.width, 160) << read_bytes(drive.root() / "lmdbat.err");
  EXPECT_EQ(size.height, 100);
  EXPECT_FALSE(fs::exists(other / "LMD.CFG"));
  EXPECT_FALSE(fs::exists(other / "CHESS.TGA"));
}

}  // namespace
