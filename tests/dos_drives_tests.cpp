// DOS drives over host directories: path text, drives present and LASTDRIVE, one current
// directory per drive, case-insensitive components with the host's case kept, the limits
// of DOS paths and of the mapped root, getcwd's bounded copies and fopen by DOS path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos/dos_path.h"
#include "pc/machine.h"
#include "shell/platform/dos.h"
#include "tests/support/dos_host_tree.h"

namespace {

using lmd_test::dos_config;
using lmd_test::HostTree;

// Failure becomes a text that matches no expected path, so a comparison reports it directly. The
// longest text here is "C:\" plus 64 characters plus the NUL, 68 bytes, so 80 is enough room.
std::string cwd_text() {
  char buffer[80] = {};
  return lmd::getcwd(buffer, sizeof buffer) ? buffer : "<getcwd failed>";
}

// The drive counts from 1 here and 0 stands for the current drive, so 3 is C: and 4 is D:. getdisk
// and setdisk count from 0, where 3 is D:.
std::string dcwd_text(int drive) {
  char buffer[80] = {};
  return lmd::_getdcwd(drive, buffer, sizeof buffer) ? buffer : "<_getdcwd failed>";
}

TEST(DosPathTextTest, ParsesDrivesRootsAndParts) {
  // Expected result of one parse. drive counts from 0 for A: and is -1 when the text names none.
  // parts keeps "." and ".." as written but drops the empty part between two separators, and a
  // lone "\" is a root without a trailing separator.
  struct Case {
    const char* text;
    int drive;
    bool absolute;
    std::vector<std::string_view> parts;
    bool trailing;
  };
  const Case cases[] = {
      {"C:\\SCENES\\CHESS", 2, true, {"SCENES", "CHESS"}, false},
      {"d:pov", 3, false, {"pov"}, false},
      {"\\", -1, true, {}, false},
      {"C:", 2, false, {}, false},
      {"a/b\\c", -1, false, {"a", "b", "c"}, false},
      {"..\\.", -1, false, {"..", "."}, false},
      {"\\DIR\\\\SUB\\", -1, true, {"DIR", "SUB"}, true},
  };
  for (const Case& c : cases) {
    pc::DosPathText path;
    ASSERT_TRUE(pc::parse_dos_path(c.text, path)) << c.text;
    EXPECT_EQ(path.drive, c.drive) << c.text;
    EXPECT_EQ(path.absolute, c.absolute) << c.text;
    EXPECT_EQ(path.parts, c.parts) << c.text;
    EXPECT_EQ(path.trailing_separator, c.trailing) << c.text;
  }
  // Refused texts: empty, a digit where the drive letter belongs, a control character inside a
  // name, and a text one character over the limit.
  const std::string too_long(pc::DOS_PATH_TEXT_MAX + 1, 'A');
  for (std::string bad : {std::string(), std::string("1:\\X"), std::string("A\tB"), too_long}) {
    pc::DosPathText path;
    EXPECT_FALSE(pc::parse_dos_path(bad, path)) << "'" << bad << "'";
  }
}

// The host tree is built before any machine exists. A test adds what it needs to the tree and then
// opens a MachineScope as a local, so the machine ends before the tree member does.
class DosDrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test works on a tree that
    // was not made.
    ASSERT_TRUE(tree.ok());
    tree.dir("c/Scenes/Old");
    tree.dir("d/POV");
    tree.file("c/Scenes/chess.pov", "// chess\n");
  }
  // The second argument is the host directory the machine starts in. It is the root of C:, so
  // tests begin on drive 2 at "C:\".
  pc::MachineConfig config(int floppies = 1) {
    return dos_config({{'C', tree.path("c")}, {'D', tree.path("d")}}, tree.path("c"), floppies);
  }
  HostTree tree;
};

TEST_F(DosDrivesTest, DrivesPresentAndLastDrive) {
  struct Case {
    std::vector<pc::DriveMapping> drives;
    // What setdisk returns: the number of the highest mapped letter, but at least 5. C: alone
    // gives 5, a mapped G: gives 7 and Z: gives 26.
    int last_drive;
    std::vector<int> present;  // drive numbers, 0 = A:
  };
  std::string c = tree.path("c");
  const Case cases[] = {
      {{{'C', c}}, 5, {0, 1, 2}},
      {{{'C', c}, {'D', c}, {'G', c}}, 7, {0, 1, 2, 3, 6}},
      {{{'A', c}, {'Z', c}}, 26, {0, 1, 25}},
  };
  for (const Case& one : cases) {
    pc::MachineScope scope(dos_config(one.drives, c));
    // Several letters may map the start directory, as in the second case, so the drive the machine
    // begins on is read here.
    int start = lmd::getdisk();
    for (int drive = 0; drive < pc::DRIVE_COUNT; ++drive) {
      bool present = std::find(one.present.begin(), one.present.end(), drive) != one.present.end();
      // setdisk returns the same count whether or not it selects the drive, so getdisk has to
      // tell. Going back to start first makes a refusal visible: in the second case setdisk(4)
      // returns 7 and getdisk still gives start, since E: is not mapped.
      lmd::setdisk(start);
      EXPECT_EQ(lmd::setdisk(drive), one.last_drive) << "drive " << drive;
      EXPECT_EQ(lmd::getdisk(), present ? drive : start) << "drive " << drive;
    }
    // The two numbers just outside A: to Z: are answered with the count as well.
    EXPECT_EQ(lmd::setdisk(-1), one.last_drive);
    EXPECT_EQ(lmd::setdisk(26), one.last_drive);
  }
}

TEST_F(DosDrivesTest, EachDriveKeepsItsOwnCurrentDirectory) {
  pc::MachineScope scope(config());
  ASSERT_EQ(lmd::getdisk(), 2);
  EXPECT_EQ(lmd::chdir("C:\\Scenes"), 0);
  EXPECT_EQ(lmd::chdir("D:\\POV"), 0);
  EXPECT_EQ(lmd::getdisk(), 2) << "chdir to another drive's directory selects no drive";
  EXPECT_EQ(cwd_text(), "C:\\Scenes");
  EXPECT_EQ(dcwd_text(4), "D:\\POV");
  lmd::setdisk(3);
  EXPECT_EQ(cwd_text(), "D:\\POV");
  EXPECT_EQ(dcwd_text(0), "D:\\POV");
  EXPECT_EQ(dcwd_text(3), "C:\\Scenes");
  // A path without a letter applies to the current drive, D: by now, so C: must keep its own
  // directory.
  EXPECT_EQ(lmd::chdir("\\"), 0);
  EXPECT_EQ(cwd_text(), "D:\\");
  EXPECT_EQ(dcwd_text(3), "C:\\Scenes");
}

TEST_F(DosDrivesTest, ComponentsFoundCaseInsensitivelyInTheHostsCase) {
  // Two names that differ only in case need a host file system that tells case apart; elsewhere
  // both calls would name one directory.
  tree.dir("c/abc");
  tree.dir("c/ABC");
  pc::MachineScope scope(config());
  struct Case {
    const char* path;
    const char* cwd;
  };
  // The rows depend on their order, because a relative path starts where the row before it ended:
  // "OLD" works from C:\Scenes, and "..\.." climbs from C:\Scenes\Old to the root. In the last row
  // ABC wins over abc because 'B' (0x42) sorts before 'b' (0x62).
  const Case cases[] = {
      {"\\SCENES\\old", "C:\\Scenes\\Old"},
      {"\\scenes", "C:\\Scenes"},
      {"OLD", "C:\\Scenes\\Old"},
      {"..", "C:\\Scenes"},
      {".\\Old\\.", "C:\\Scenes\\Old"},
      {"..\\..", "C:\\"},
      {"/Scenes/OLD", "C:\\Scenes\\Old"},
      {"\\abc", "C:\\abc"},
      {"\\ABC", "C:\\ABC"},
      {"\\Abc", "C:\\ABC"},  // no exact match: the first in byte order
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lmd::chdir(c.path), 0) << c.path;
    EXPECT_EQ(cwd_text(), c.cwd) << c.path;
  }
}

TEST_F(DosDrivesTest, FailedChangesLeaveTheDirectory) {
  pc::MachineScope scope(config());
  // Starting one level down makes "..\.." a half-valid path: its first step reaches the root and
  // its second fails. The directory must then still be C:\Scenes and not the root reached on the
  // way.
  ASSERT_EQ(lmd::chdir("\\Scenes"), 0);
  for (const char* bad :
       {"", "NOWHERE", "chess.pov", "\\Scenes\\chess.pov", "Q:\\", "..\\..", "\\.."}) {
    EXPECT_EQ(lmd::chdir(bad), -1) << "'" << bad << "'";
    EXPECT_EQ(cwd_text(), "C:\\Scenes") << "'" << bad << "'";
  }
  EXPECT_EQ(lmd::chdir(nullptr), -1);
  ASSERT_EQ(lmd::chdir("\\"), 0);
  EXPECT_EQ(lmd::chdir(".."), -1) << ".. of a root";
  EXPECT_EQ(cwd_text(), "C:\\");
}

TEST_F(DosDrivesTest, APathTooLongForDosIsAnError) {
  // 64 characters after "C:\" fit; one more directory level of 1 goes past.
  std::string deep;
  // Adds levels of ten characters while another one with its separator fits. With a limit of 64
  // the length goes 10, 21, 32, 43, 54 and stops there, since 54 + 11 is 65.
  while (deep.size() + 11 <= pc::DOS_DIR_MAX)
    deep += (deep.empty() ? "" : "/") + std::string(10, 'x');
  // The last level fills the rest exactly: 64 - 54 - 1 for the separator leaves 9 characters.
  std::string last(pc::DOS_DIR_MAX - deep.size() - 1, 'y');
  std::string full = deep + "/" + last;
  ASSERT_EQ(full.size(), pc::DOS_DIR_MAX);
  // z really exists on the host, so a refusal to enter it comes from the length and not from a
  // missing directory.
  tree.dir("c/" + full + "/z");
  pc::MachineScope scope(config());
  std::string dos = "\\" + full;
  for (char& ch : dos)
    if (ch == '/') ch = '\\';
  ASSERT_EQ(lmd::chdir(dos.c_str()), 0) << dos;
  EXPECT_EQ(cwd_text(), "C:" + dos);
  EXPECT_EQ(lmd::chdir("z"), -1) << "65 characters after C:\\";
  lmd::ffblk block{};
  std::vector<std::string> listed;
  // findfirst and findnext return 0 for a match, and the search continues through the same block,
  // so the block has to live as long as the loop.
  for (int found = lmd::findfirst("*.*", &block, 0x10); found == 0; found = lmd::findnext(&block))
    listed.push_back(block.ff_name);
  EXPECT_EQ(listed, (std::vector<std::string>{".", ".."}))
      << "z cannot be entered, so it is not listed";
  EXPECT_EQ(cwd_text(), "C:" + dos);
  // The path passes through z but ends in the 64-character directory again, and that end is what
  // gets measured.
  EXPECT_EQ(lmd::chdir("z\\.."), 0) << "only where it ends counts";
  std::FILE* file = lmd::fopen("z\\NEW.TXT", "w");
  EXPECT_EQ(file, nullptr) << "a file in a directory too deep for DOS";
  if (file) std::fclose(file);
  std::string text(300, 'a');
  EXPECT_EQ(lmd::chdir(text.c_str()), -1);
  EXPECT_EQ(lmd::fopen(text.c_str(), "r"), nullptr);
}

TEST_F(DosDrivesTest, NothingLeadsAboveTheMappedRoot) {
  // outside lies next to c in the same tree, so "..\outside" would reach it if ".." could climb
  // above the drive's root.
  tree.dir("outside/secret");
  tree.file("outside/secret/key.txt", "key");
  // One link leads out of the drive and the other back into it. Both hold absolute host paths, so
  // the target decides and not the form of the link.
  ASSERT_EQ(symlink(tree.path("outside").c_str(), tree.path("c/out").c_str()), 0);
  ASSERT_EQ(symlink(tree.path("c/Scenes").c_str(), tree.path("c/here").c_str()), 0);
  pc::MachineScope scope(config());
  for (const char* escape : {"\\..", "..\\outside", "\\out", "\\out\\secret", "\\Scenes\\..\\.."}) {
    EXPECT_EQ(lmd::chdir(escape), -1) << escape;
    EXPECT_EQ(cwd_text(), "C:\\") << escape;
  }
  EXPECT_EQ(lmd::fopen("\\out\\secret\\key.txt", "r"), nullptr);
  EXPECT_EQ(lmd::fopen("\\out\\new.txt", "w"), nullptr);
  // A null result alone would not show that the host file was left uncreated.
  EXPECT_FALSE(tree.exists("outside/new.txt"));
  lmd::ffblk block{};
  EXPECT_EQ(lmd::findfirst("\\out\\*.*", &block, 0x10), -1);
  std::vector<std::string> listed;
  for (int found = lmd::findfirst("\\*.*", &block, 0x10); found == 0; found = lmd::findnext(&block))
    listed.push_back(block.ff_name);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "out"), 0) << "a link out is not listed";
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "here"), 1);
  EXPECT_EQ(lmd::chdir("\\here"), 0) << "a link that stays inside works";
  // The current directory is named by the path that was entered, not by the link's target
  // C:\Scenes.
  EXPECT_EQ(cwd_text(), "C:\\here");
}

// Relative links, chains of links, loops and a chain longer than is read link by link all
// lead where the kernel says they lead: in a drive they are entered, out of the drives never.
TEST_F(DosDrivesTest, LinksOfEveryShapeLeadWhereTheKernelSays) {
  tree.dir("outside");
  tree.dir("c/Scenes/Deep");
  tree.dir("c/Inner");
  // to is stored in the link as it stands. symlink does not ask whether the target exists, which
  // lets CHAIN be made before MIDDLE and lets LOOPA and LOOPB point at each other.
  struct Link {
    const char* at;  // below the tree
    std::string to;
  };
  // RELD leaves C: but lands in the directory mapped as D:, so it counts as inside. VIA\UP is read
  // from c/Scenes/Deep, where "../../Inner" is c/Inner; read from c/VIA it would name an Inner
  // beside c, which does not exist.
  const std::vector<Link> links = {
      {"c/RELIN", "Scenes"},
      {"c/RELOUT", "../outside"},
      {"c/RELD", "../d/POV"},
      {"c/CHAIN", "MIDDLE"},
      {"c/MIDDLE", tree.path("c/Scenes")},
      {"c/CHAINOUT", "MIDOUT"},
      {"c/MIDOUT", "../outside"},
      {"c/LOOPA", "LOOPB"},
      {"c/LOOPB", "LOOPA"},
      // From the directory the link lies in, not from the path it was reached by.
      {"c/VIA", tree.path("c/Scenes/Deep")},
      {"c/Scenes/Deep/UP", "../../Inner"},
      {"c/Scenes/Deep/UPOUT", "../../../outside"},
  };
  for (const Link& link : links) ASSERT_EQ(symlink(link.to.c_str(), tree.path(link.at).c_str()), 0);
  // Ten links in a row, one to the next, the last into the drive or out of it.
  for (const char* end : {"HOPS", "HOPSOUT"})
    for (int hop = 1; hop <= 10; ++hop) {
      // The first link has no number: HOPS leads to HOPS2, and so on up to HOPS10, which leads to
      // Scenes. The HOPSOUT chain runs the same way and ends at ../outside.
      std::string name = std::string("c/") + end + (hop == 1 ? "" : std::to_string(hop));
      std::string to = hop < 10 ? std::string(end) + std::to_string(hop + 1)
                                : (std::string(end) == "HOPS" ? "Scenes" : "../outside");
      ASSERT_EQ(symlink(to.c_str(), tree.path(name).c_str()), 0);
    }
  struct Case {
    const char* dos_dir;
    bool entered;
  };
  const Case cases[] = {
      {"\\RELIN", true},     {"\\RELOUT", false},  {"\\RELD", true},    {"\\CHAIN", true},
      {"\\CHAINOUT", false}, {"\\LOOPA", false},   {"\\VIA\\UP", true}, {"\\VIA\\UPOUT", false},
      {"\\HOPS", true},      {"\\HOPSOUT", false},
  };
  pc::MachineScope scope(config());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_dir);
    // Back to the root before each case, because a refused chdir is expected to leave "C:\" and
    // the case before may have entered a directory.
    ASSERT_EQ(lmd::chdir("\\"), 0);
    EXPECT_EQ(lmd::chdir(c.dos_dir), c.entered ? 0 : -1);
    EXPECT_EQ(cwd_text(), c.entered ? std::string("C:") + c.dos_dir : "C:\\");
  }
  ASSERT_EQ(lmd::chdir("\\"), 0);
  std::vector<std::string> listed;
  lmd::ffblk block{};
  // Attribute 0x10 adds directories to the ordinary files and does not replace them, so the loop
  // keeps the entries that carry the directory bit.
  for (int found = lmd::findfirst("*.*", &block, 0x10); found == 0; found = lmd::findnext(&block))
    if (block.ff_attrib & 0x10) listed.push_back(block.ff_name);
  for (const char* name : {"RELIN", "RELD", "CHAIN", "VIA", "HOPS"})
    EXPECT_EQ(std::count(listed.begin(), listed.end(), name), 1) << name;
  for (const char* name : {"RELOUT", "CHAINOUT", "MIDOUT", "HOPSOUT"})
    EXPECT_EQ(std::count(listed.begin(), listed.end(), name), 0) << name;
  // A host path as a program search finds it: a loop of links is nowhere.
  const pc::DosDrives& drives = pc::machine().drives();
  for (const char* name : {"c/RELIN", "c/VIA/UP", "c/HOPS"})
    EXPECT_TRUE(drives.on_drives(tree.path(name))) << name;
  for (const char* name : {"c/RELOUT", "c/VIA/UPOUT", "c/HOPSOUT", "c/LOOPA"})
    EXPECT_FALSE(drives.on_drives(tree.path(name))) << name;
}

TEST_F(DosDrivesTest, ACurrentDirectoryReplacedByALinkLeadsNowhere) {
  tree.dir("outside");
  tree.file("outside/secret.txt", "secret");
  tree.dir("c/Sub");
  pc::MachineScope scope(config());
  // This chdir succeeds while Sub is still a real directory. The calls after the swap must look at
  // the host again and cannot rely on the check made here.
  ASSERT_EQ(lmd::chdir("\\Sub"), 0);
  // Behind the shell's back the current directory becomes a link out of the drive.
  std::filesystem::remove(tree.path("c/Sub"));
  ASSERT_EQ(symlink(tree.path("outside").c_str(), tree.path("c/Sub").c_str()), 0);
  lmd::ffblk block{};
  EXPECT_EQ(lmd::findfirst("*.*", &block, 0x10), -1);
  EXPECT_EQ(lmd::fopen("secret.txt", "r"), nullptr);
  EXPECT_EQ(lmd::fopen("NEW.TXT", "w"), nullptr);
  EXPECT_FALSE(tree.exists("outside/NEW.TXT"));
  // ".." is taken from the DOS path C:\Sub and gives C:\. Following the link first would lead to
  // the parent of outside, which is above the drive.
  EXPECT_EQ(lmd::chdir(".."), 0) << "its parent is the root, inside the drive";
  EXPECT_EQ(cwd_text(), "C:\\");
}

TEST_F(DosDrivesTest, GetcwdCopiesOnlyWhatFits) {
  pc::MachineScope scope(config());
  ASSERT_EQ(lmd::chdir("\\Scenes\\Old"), 0);
  const std::string expected = "C:\\Scenes\\Old";
  struct Case {
    int buflen;
    bool fits;
  };
  // The expected text has 13 characters, so 14 bytes are just enough with the NUL and 13 are one
  // too few.
  const Case cases[] = {{80, true},
                        {static_cast<int>(expected.size()) + 1, true},
                        {static_cast<int>(expected.size()), false},
                        {1, false},
                        {0, false}};
  for (const Case& c : cases) {
    // Drive 3 is C:, the current drive, so both calls must give the same text and obey the same
    // bound.
    for (int use_dcwd = 0; use_dcwd < 2; ++use_dcwd) {
      char buffer[96];
      // The '#' fill shows which bytes were written. The buffer is larger than the largest buflen
      // passed, so the byte behind the NUL can be read in the cases that fit.
      std::memset(buffer, '#', sizeof buffer);
      char* result = use_dcwd ? lmd::_getdcwd(3, buffer, c.buflen) : lmd::getcwd(buffer, c.buflen);
      SCOPED_TRACE("buflen " + std::to_string(c.buflen) + (use_dcwd ? " _getdcwd" : " getcwd"));
      if (c.fits) {
        ASSERT_EQ(result, buffer);
        EXPECT_EQ(std::string(buffer), expected);
        EXPECT_EQ(buffer[expected.size() + 1], '#') << "nothing written past the NUL";
      } else {
        EXPECT_EQ(result, nullptr);
        for (char ch : buffer) ASSERT_EQ(ch, '#') << "the buffer stays untouched";
      }
    }
  }
  EXPECT_EQ(lmd::getcwd(nullptr, 80), nullptr);
  EXPECT_EQ(lmd::_getdcwd(6, nullptr, 80), nullptr) << "F: is not present";
  char root[4];
  ASSERT_EQ(lmd::_getdcwd(4, root, sizeof root), root) << "\"D:\\\" with its NUL fills 4 bytes";
  EXPECT_STREQ(root, "D:\\");
}

TEST_F(DosDrivesTest, OneFloppyMakesBTheSecondNameOfA) {
  tree.dir("floppy/DATA");
  pc::MachineConfig one =
      dos_config({{'A', tree.path("floppy")}, {'C', tree.path("c")}}, tree.path("c"));
  {
    // The default configuration has one floppy drive. B: then reaches the directory mapped as A:,
    // so the note written through B: appears in floppy and is found again through A:.
    pc::MachineScope scope(one);
    EXPECT_EQ(lmd::setdisk(1), 5);
    EXPECT_EQ(lmd::getdisk(), 1) << "B: exists";
    std::FILE* file = lmd::fopen("B:\\NOTE.TXT", "w");
    ASSERT_NE(file, nullptr);
    std::fputs("on the one disk", file);
    std::fclose(file);
    EXPECT_EQ(tree.read("floppy/NOTE.TXT"), "on the one disk");
    EXPECT_EQ(lmd::chdir("B:\\data"), 0);
    // The letter stays as the program gave it, though the directory belongs to A:, while DATA
    // takes the host's case.
    EXPECT_EQ(cwd_text(), "B:\\DATA");
    lmd::ffblk block{};
    ASSERT_EQ(lmd::findfirst("A:\\NOTE.TXT", &block, 0x20), 0);
    EXPECT_STREQ(block.ff_name, "NOTE.TXT");
  }
  // The copy differs in the number of floppy drives alone, so the changed answer for B: comes from
  // that number.
  pc::MachineConfig two = one;
  two.drives.floppies = 2;
  {
    pc::MachineScope scope(two);
    EXPECT_EQ(lmd::chdir("B:\\DATA"), -1) << "with two floppies B: has no disk of its own";
    EXPECT_EQ(lmd::chdir("A:\\DATA"), 0);
  }
}

TEST_F(DosDrivesTest, FopenByDosPath) {
  tree.file("c/Scenes/lmd.cfg", "old");
  pc::MachineScope scope(config());
  ASSERT_EQ(lmd::chdir("\\SCENES"), 0);

  // "w+" empties the existing lmd.cfg, so its contents must become exactly the new text. Creating
  // a second file under the upper-case name would leave "old" in the first.
  std::FILE* cfg = lmd::fopen("LMD.CFG", "w+");
  ASSERT_NE(cfg, nullptr);
  std::fputs("+ichess.pov", cfg);
  std::fclose(cfg);
  EXPECT_EQ(tree.read("c/Scenes/lmd.cfg"), "+ichess.pov") << "the existing file, in any case";
  EXPECT_FALSE(tree.exists("c/Scenes/LMD.CFG"));

  // A drive letter without a backslash means that drive's current directory, here C:\Scenes.
  std::FILE* scene = lmd::fopen("C:CHESS.POV", "rt");
  ASSERT_NE(scene, nullptr);
  char line[32] = {};
  EXPECT_NE(std::fgets(line, sizeof line, scene), nullptr);
  std::fclose(scene);
  EXPECT_STREQ(line, "// chess\n");

  // The existing directory is found in any case, as Old, while the new file's name has nothing to
  // match and is used as typed.
  std::FILE* fresh = lmd::fopen("old\\New.Txt", "wb");
  ASSERT_NE(fresh, nullptr);
  std::fclose(fresh);
  EXPECT_TRUE(tree.exists("c/Scenes/Old/New.Txt")) << "a new file keeps the name as given";

  std::FILE* pov = lmd::fopen("D:\\POV\\OUT.TGA", "w");
  ASSERT_NE(pov, nullptr);
  std::fclose(pov);
  EXPECT_TRUE(tree.exists("d/POV/OUT.TGA"));

  // Besides missing names, a directory, a root and a drive that is not mapped cannot be opened for
  // reading.
  for (const char* missing : {"MISSING.POV", "\\NOWHERE\\X.POV", "OLD", "\\", "Q:\\X"})
    EXPECT_EQ(lmd::fopen(missing, "r"), nullptr) << missing;
  for (const char* unwritable : {"\\NOWHERE\\X.POV", "OLD", "OLD\\", ".."})
    EXPECT_EQ(lmd::fopen(unwritable, "w"), nullptr) << unwritable;
  EXPECT_EQ(lmd::fopen("X.TXT", "q"), nullptr);
  EXPECT_EQ(lmd::fopen(nullptr, "r"), nullptr);
}

TEST_F(DosDrivesTest, HostPathsForTheRunnerAndTheAdapter) {
  pc::MachineScope scope(config());
  pc::DosDrives& drives = scope->drives();
  ASSERT_EQ(lmd::chdir("\\scenes"), 0);
  struct Case {
    const char* dos;
    pc::PathUse use;
    std::string host;
  };
  // The use decides what the last component may be. NewOrFile accepts a name that does not exist
  // yet and keeps its case behind the host's POV; Entry accepts a directory, which File refuses
  // further down.
  const Case cases[] = {
      {"C:\\SCENES", pc::PathUse::Directory, tree.path("c/Scenes")},
      {"chess.POV", pc::PathUse::File, tree.path("c/Scenes/chess.pov")},
      {"D:\\pov\\CHESS.TGA", pc::PathUse::NewOrFile, tree.path("d/POV/CHESS.TGA")},
      {"OLD", pc::PathUse::Entry, tree.path("c/Scenes/Old")},
  };
  for (const Case& c : cases) {
    std::optional<std::string> host = drives.host_path(c.dos, c.use);
    ASSERT_TRUE(host.has_value()) << c.dos;
    EXPECT_EQ(*host, c.host) << c.dos;
  }
  EXPECT_EQ(drives.current_host_directory(), tree.path("c/Scenes"));
  EXPECT_FALSE(drives.host_path("OLD", pc::PathUse::File).has_value());
  // last_error belongs to the call just before it, so it is read before the next lookup. A
  // directory asked for as a file gives FileNotFound; a missing directory on the way gives
  // PathNotFound.
  EXPECT_EQ(drives.last_error(), pc::DosError::FileNotFound);
  EXPECT_FALSE(drives.host_path("\\NONE\\X", pc::PathUse::NewOrFile).has_value());
  EXPECT_EQ(drives.last_error(), pc::DosError::PathNotFound);
}

}  // namespace
