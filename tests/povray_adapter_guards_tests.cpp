// What the adapter refuses before POV-Ray starts, so that a render never destroys what the
// user has: an output name that is a file the render reads (the scene, its INI, a file it
// includes), in any case and through links. The built adapter runs with a stand-in POV-Ray
// that notes that it ran (tests/slow/povray_adapter_guards_real_povray_tests.cpp runs it with
// the real POV-Ray of the host).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/povray_adapter_guard_fixture.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

using lmd_test::PovrayAdapterGuardTest;

size_t lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST_F(PovrayAdapterGuardTest, AnOutputThatIsAFileTheRenderReadsIsRefused) {
  fs::create_symlink(drive.work() / "CHESS.POV", drive.work() / "LINK.TGA");
  fs::create_hard_link(drive.work() / "CHESS.POV", drive.work() / "HARD.TGA");
  fs::create_directory_symlink(drive.work(), drive.root() / "ALIAS");
  const std::string drives = "LMD_DRIVES=C=" + drive.root().string();
  struct Case {
    const char* what;
    std::string output;
    bool on_drives;     // LMD_DRIVES maps the work directory to C:\WORK
    const char* named;  // the file the one line names
  };
  const Case cases[] = {
      {"the scene's own name", "CHESS.POV", false, "CHESS.POV"},
      {"the scene in another case, on the DOS drives", "chess.pov", true, "CHESS.POV"},
      {"the scene in another case, off them", "Chess.Pov", false, "CHESS.POV"},
      {"the scene by its DOS path", "C:\\WORK\\CHESS.POV", true, "CHESS.POV"},
      {"a symbolic link to the scene", "LINK.TGA", false, "CHESS.POV"},
      {"a hard link of the scene", "HARD.TGA", false, "CHESS.POV"},
      {"the scene through a linked directory", (drive.root() / "ALIAS" / "CHESS.POV").string(),
       false, "CHESS.POV"},
      {"the scene's INI", "CHESS.INI", false, "chess.ini"},
      {"the scene's INI on the DOS drives", "chess.INI", true, "chess.ini"},
      {"an include", "PART.INC", false, "PART.INC"},
      {"an include in another case", "part.inc", false, "PART.INC"},
      {"an image map", "MAP.TGA", false, "MAP.TGA"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> variables;
    if (c.on_drives) variables.push_back(drives);
    lmd_test::ChildOutcome outcome =
        run(" +iCHESS.POV +o" + c.output + " +w32 +h24 -a +q9 +ft -v -d +c -p", variables);
    EXPECT_TRUE(outcome.exited(1)) << c.what << ": " << outcome;
    EXPECT_EQ(lines(outcome.error_output), 1u) << c.what << ": " << outcome;
    EXPECT_NE(outcome.error_output.find(c.named), std::string::npos) << c.what << ": " << outcome;
    EXPECT_NE(outcome.error_output.find("overwrite"), std::string::npos)
        << c.what << ": " << outcome;
    EXPECT_FALSE(povray_ran()) << c.what;
    expect_inputs_untouched(c.what);
  }
}

TEST_F(PovrayAdapterGuardTest, OtherOutputNamesRender) {
  std::ofstream(drive.work() / "OTHER.INI") << "; another scene's\n";
  for (const char* output : {"CHESS.TGA", "OTHER.INI", "CHESS.INC", "*.TGA"}) {
    fs::remove(drive.work() / "RAN");
    lmd_test::ChildOutcome outcome =
        run(std::string(" +iCHESS.POV +o") + output + " +w32 +h24 -a +q9 +ft -v -d +c -p");
    EXPECT_TRUE(outcome.exited(0)) << output << ": " << outcome;
    EXPECT_TRUE(povray_ran()) << output;
  }
}

}  // namespace
