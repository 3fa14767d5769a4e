// What the adapter refuses before POV-Ray starts, so that a render never destroys what the
// user has nor the machine it runs on: an output name that is a file the render reads (the
// scene, its INI, a file it includes), in any case and through links; a size whose picture
// fits in no memory here. The built adapter runs with a stand-in POV-Ray that notes that it
// ran (tests/slow/povray_adapter_guards_real_povray_tests.cpp runs it with
// the real POV-Ray of the host).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adapter/host_memory.h"
#include "adapter/option_translation.h"
#include "adapter/picture_memory.h"
#include "tests/support/child_process.h"
#include "tests/support/memory_cgroup.h"
#include "tests/support/povray_adapter_guard_fixture.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

using lmd_test::PovrayAdapterGuardTest;

// Counts line ends, so a last line without one is not counted; a result of 1 means one finished
// line.
size_t lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST_F(PovrayAdapterGuardTest, AnOutputThatIsAFileTheRenderReadsIsRefused) {
  // Three ways to reach the scene under another name. Resolving paths finds the symbolic link and
  // the linked directory, but a hard link is a path of its own and is recognised by the identity
  // of the file.
  fs::create_symlink(drive.work() / "CHESS.POV", drive.work() / "LINK.TGA");
  fs::create_hard_link(drive.work() / "CHESS.POV", drive.work() / "HARD.TGA");
  fs::create_directory_symlink(drive.work(), drive.root() / "ALIAS");
  const std::string drives = "LMD_DRIVES=C=" + drive.root().string();
  struct Case {
    const char* what;
    std::string output;
    bool on_drives;     // LMD_DRIVES maps the work directory to C:\WORK
    // The input's own spelling, not the one typed: the output "chess.pov" is answered with
    // CHESS.POV, and CHESS.INI with chess.ini.
    const char* named;  // the file the one line names
  };
  // Without the drives a name in another case could be a separate file on a host that tells case
  // apart; it is refused all the same.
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
    // Left out for the other cases, so the same guard is tried with and without the mapping to DOS
    // drives.
    if (c.on_drives) variables.push_back(drives);
    lmd_test::ChildOutcome outcome =
        run(" +iCHESS.POV +o" + c.output + " +w32 +h24 -a +q9 +ft -v -d +c -p", variables);
    EXPECT_TRUE(outcome.exited(1)) << c.what << ": " << outcome;
    EXPECT_EQ(lines(outcome.error_output), 1u) << c.what << ": " << outcome;
    EXPECT_NE(outcome.error_output.find(c.named), std::string::npos) << c.what << ": " << outcome;
    EXPECT_NE(outcome.error_output.find("overwrite"), std::string::npos)
        << c.what << ": " << outcome;
    // Exit code 1 alone could also come from a POV-Ray that started and failed.
    EXPECT_FALSE(povray_ran()) << c.what;
    expect_inputs_untouched(c.what);
  }
}

// A scene may read files outside its directory, by an absolute name or through "..".
TEST_F(PovrayAdapterGuardTest, AFileOutsideTheScenesDirectoryIsGuardedToo) {
  fs::create_directories(drive.root() / "LIB");
  const fs::path outside = drive.root() / "LIB" / "WOOD.INC";
  const fs::path above = drive.root() / "LIB" / "STONE.INC";
  std::ofstream(outside) << "#declare Wood = 1;\n";
  std::ofstream(above) << "#declare Stone = 1;\n";
  // One include is absolute and the other relative, so "../LIB" has to be resolved from the
  // scene's directory before it can be compared with the output.
  std::ofstream(drive.work() / "HOUSE.POV") << "#include \"" << outside.string() << "\"\n"
                                            << "#include \"../LIB/STONE.INC\"\n";
  for (const fs::path& output : {outside, above}) {
    lmd_test::ChildOutcome outcome =
        run(" +iHOUSE.POV +o" + output.string() + " +w32 +h24 -a +q9 +ft -v -d +c -p");
    EXPECT_TRUE(outcome.exited(1)) << output << ": " << outcome;
    EXPECT_NE(outcome.error_output.find("overwrite"), std::string::npos) << outcome;
    EXPECT_FALSE(povray_ran()) << output;
  }
  // Read after both runs, so a refusal that had already opened its output and emptied it would
  // show here.
  EXPECT_EQ(read_bytes(outside), "#declare Wood = 1;\n");
  EXPECT_EQ(read_bytes(above), "#declare Stone = 1;\n");
}

// The frames of an animation (CHESS1.TGA ... from CHESS.TGA) are pictures too.
TEST_F(PovrayAdapterGuardTest, AnAnimationsFrameThatIsAFileTheSceneReadsIsRefused) {
  // Frames 1 to 3 turn the output CHESS.TGA into CHESS1.TGA, CHESS2.TGA and CHESS3.TGA. The scene
  // reads the middle one, so neither the typed name nor the first or last frame collides; the
  // whole range has to be checked.
  std::ofstream(drive.work() / "chess.ini") << "Initial_Frame=1\nFinal_Frame=3\n";
  std::ofstream(drive.work() / "CHESS.POV") << "sphere { 0, 1 pigment { image_map { tga "
                                               "\"CHESS2.TGA\" } } }\n";
  std::ofstream(drive.work() / "CHESS2.TGA") << lmd_test::MAP_TEXT;
  lmd_test::ChildOutcome outcome = run(" +iCHESS.POV +oCHESS.TGA +w32 +h24 -a +q9 +ft -v -d +c -p");
  EXPECT_TRUE(outcome.exited(1)) << outcome;
  // The message names the frame, as the typed CHESS.TGA would not tell the user which file is at
  // stake.
  EXPECT_NE(outcome.error_output.find("overwrite CHESS2.TGA"), std::string::npos) << outcome;
  EXPECT_FALSE(povray_ran());
  EXPECT_EQ(read_bytes(drive.work() / "CHESS2.TGA"), lmd_test::MAP_TEXT);
}

TEST_F(PovrayAdapterGuardTest, OtherOutputNamesRender) {
  // This file exists, but the render of CHESS.POV doesn't read it: being there is no ground for a
  // refusal.
  std::ofstream(drive.work() / "OTHER.INI") << "; another scene's\n";
  for (const char* output : {"CHESS.TGA", "OTHER.INI", "CHESS.INC", "*.TGA"}) {
    fs::remove(drive.work() / "RAN");
    lmd_test::ChildOutcome outcome =
        run(std::string(" +iCHESS.POV +o") + output + " +w32 +h24 -a +q9 +ft -v -d +c -p");
    EXPECT_TRUE(outcome.exited(0)) << output << ": " << outcome;
    EXPECT_TRUE(povray_ran()) << output;
  }
}

// 64 bits wide, since 20 * GB does not fit in 32.
constexpr uint64_t MB = 1024 * 1024;
constexpr uint64_t GB = 1024 * MB;

TEST(PictureMemoryTest, ASizeIsRefusedWhenItsPictureFitsUnderNoLimit) {
  using adapter::MemoryKind;
  // The kind decides what is counted: an address_space limit must also cover what POV-Ray reserves
  // before any picture, a resident one need not.
  const adapter::MemoryLimit twenty_gb{20 * GB, MemoryKind::resident, "MemAvailable"};
  const adapter::MemoryLimit four_gb{4 * GB, MemoryKind::resident, "MemAvailable"};
  const adapter::MemoryLimit address_space{GB, MemoryKind::address_space, "ulimit -v"};
  struct Case {
    const char* options;
    std::vector<adapter::MemoryLimit> limits;
    const char* refused;  // words of the line; null: it fits
  };
  // One exceeded limit is enough: 9999999x50, some 500 million pixels, fits in 20 GB but is
  // refused once 4 GB stands beside it, and the line names that limit. With no limits known
  // nothing is refused. Of repeated sizes the last counts, as the two orders of 320x200 show. Rows
  // 1 to 2 of the same picture are some 20 million pixels and fit.
  const Case cases[] = {
      {"+w640 +h480 +ft", {twenty_gb, address_space}, nullptr},
      {"+w9999999 +h9999999 +ft", {twenty_gb}, "9999999x9999999 needs at least"},
      {"+w9999999 +h50 +ft", {twenty_gb}, nullptr},
      {"+w9999999 +h50 +ft", {twenty_gb, four_gb}, "4.0 GB is available (MemAvailable)"},
      {"+w9999999 +h50 +ft", {}, nullptr},
      {"+w320 +h200 +w9999999 +h50 +ft", {four_gb}, "9999999x50"},
      {"+w9999999 +h50 +w320 +h200 +ft", {four_gb}, nullptr},
      // POV-Ray's threads reserve some 350 MB of address space before any picture.
      {"+w32 +h24 +ft", {{300 * MB, MemoryKind::address_space, "ulimit -v"}}, "ulimit -v"},
      {"+w32 +h24 +ft", {{300 * MB, MemoryKind::resident, "ulimit -d"}}, nullptr},
      {"+w8000 +h8000 +ft", {address_space}, "8000x8000 needs at least 1.3 GB"},
      // Only the rows and columns rendered are held.
      {"+w9999999 +h50 +sr1 +er2 +ft", {four_gb}, nullptr},
      {"+w9999999 +h50 +sc0.0 +ec0.01 +ft", {four_gb}, nullptr},
      {"+w9999999 +h50 +sr40 +er10 +ft", {four_gb}, nullptr},
  };
  for (const Case& c : cases) {
    const std::string line = adapter::memory_refusal(adapter::split_options(c.options), c.limits);
    if (!c.refused) {
      EXPECT_EQ(line, "") << c.options;
      // Skips the searches below, which need a text to look for and must not be given null.
      continue;
    }
    // rfind with position 0 can match just at the start, so this checks how the line begins.
    EXPECT_EQ(line.rfind("too big for the memory", 0), 0u) << c.options << ": " << line;
    EXPECT_NE(line.find(c.refused), std::string::npos) << c.options << ": " << line;
  }
}

TEST(PictureMemoryTest, MemAvailableIsReadFromMeminfo) {
  // The file counts in units of 1024 bytes: 20580472 kB are 21,074,403,328 bytes.
  EXPECT_EQ(adapter::parse_mem_available("MemTotal:       24678064 kB\n"
                                         "MemFree:         1000000 kB\n"
                                         "MemAvailable:   20580472 kB\n"),
            20580472ull * 1024);
  // 0 stands for "not found", both when the entry is missing and when the name is merely the end
  // of a longer one.
  EXPECT_EQ(adapter::parse_mem_available("MemTotal:       24678064 kB\n"), 0u);
  EXPECT_EQ(adapter::parse_mem_available("XMemAvailable: 5 kB\n"), 0u);
  bool here = false;
  // The host may report several limits in any order, so one entry with this name and a size above
  // 0 is enough.
  for (const adapter::MemoryLimit& limit : adapter::host_memory_limits())
    here = here || (limit.name == "MemAvailable" && limit.bytes > 0);
  EXPECT_TRUE(here) << "this machine's /proc/meminfo";
}

TEST_F(PovrayAdapterGuardTest, ASizeNoMemoryHereCanHoldIsRefusedBeforePovRayStarts) {
  const std::string rest = " -a +q9 +ft -v -d +c -p";
  // Some 10^14 pixels exceed any ordinary machine's memory, so this half needs no special setup
  // and runs before the possible skip.
  lmd_test::ChildOutcome outcome = run(" +iCHESS.POV +oCHESS.TGA +w9999999 +h9999999" + rest);
  EXPECT_TRUE(outcome.exited(1)) << outcome;
  EXPECT_EQ(lines(outcome.error_output), 1u) << outcome;
  EXPECT_NE(outcome.error_output.find("9999999x9999999"), std::string::npos) << outcome;
  EXPECT_FALSE(povray_ran());

  // A limit of 1 GB set by the test makes the outcome independent of how much memory the host has.
  lmd_test::MemoryCgroup cgroup(GB);
  if (!cgroup.why_not().empty()) GTEST_SKIP() << "no memory cgroup: " << cgroup.why_not();
  outcome = run(" +iCHESS.POV +oCHESS.TGA +w9999999 +h50" + rest, {}, &cgroup);
  EXPECT_TRUE(outcome.exited(1)) << outcome;
  EXPECT_EQ(lines(outcome.error_output), 1u) << outcome;
  EXPECT_NE(outcome.error_output.find("9999999x50"), std::string::npos) << outcome;
  // The reason must be the group's limit and not the host's free memory, which could be short as
  // well.
  EXPECT_NE(outcome.error_output.find("cgroup"), std::string::npos) << outcome;
  EXPECT_FALSE(povray_ran());
  // The same group with a small picture: the limit refuses by size and doesn't stop every render.
  // The refusals before left no note of a run, so nothing has to be removed first.
  outcome = run(" +iCHESS.POV +oCHESS.TGA +w640 +h480" + rest, {}, &cgroup);
  EXPECT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_TRUE(povray_ran());
}

}  // namespace
