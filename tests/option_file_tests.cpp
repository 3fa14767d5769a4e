// The render settings and the option file LMD.CFG they are written to: each case sets the
// settings through the operations the main screen uses, writes the file into a C: drive
// that already holds a longer LMD.CFG, and compares the bytes.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "shell/app/option_file.h"
#include "shell/app/render_settings.h"
#include "shell/app/text_copy.h"
#include "shell/platform/dos.h"
#include "tests/support/drive_c_config.h"
#include "tests/support/shell_state.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd::render_settings;

// The line that untouched settings give; it starts with a blank and ends without one.
constexpr const char* DEFAULT_LINE = " +i*.POV +o*.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x";

// Scene CHESS.POV from the list, then Output "TARGA", Resolution "320x200", Antialiasing
// "High" and Show "All", each as its group reports it.
void chess_choices() {
  // This sets the output name as well: CHESS.TGA in the expected line comes from here.
  lmd::choose_scene("CHESS.POV");
  lmd::set_output_format(2);
  lmd::set_resolution(2);
  // Row 3 is written as +a0.3 and, below, quality row 6 as +q9; the rows are numbers from 1, not
  // the values written.
  render_settings.antialias = 3;
  render_settings.quality = 6;
}

struct OptionCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table can't capture; they act on the global
  // render_settings.
  void (*choose)();
  // The complete expected content of the file, not a part of it.
  const char* line;
};

const std::vector<OptionCase> CASES = {
    {"defaults", [] {}, DEFAULT_LINE},
    {"CHESS.POV rendered", chess_choices,
     " +iCHESS.POV +oCHESS.TGA +w320 +h200 +a0.3 +q9 +ft -v +d +b30 +c +p +x"},
    {"CHESS.POV previewed",
     [] {
       chess_choices();
       // Applied last because it overrides what was chosen: +a0.3, +q9 and +ft become -a, +q2 and
       // -f, while the names and the size stay.
       lmd::apply_preview_preset();
     },
     " +iCHESS.POV +oCHESS.TGA +w320 +h200 -a +q2 -f -v +d +b30 +c +p +x"},
    {"scene chosen under DUMP",
     [] {
       // The format comes first here: a scene chosen afterwards takes its output extension from
       // the format in force, so SCENE.POV gives SCENE.DMP.
       lmd::set_output_format(3);
       lmd::choose_scene("SCENE.POV");
     },
     " +iSCENE.POV +oSCENE.DMP +w160 +h100 -a +q2 +fd -v +d +b30 +c +p +x"},
    {"initial name under DUMP", [] { lmd::set_output_format(3); },
     " +i*.POV +o*.DMP +w160 +h100 -a +q2 +fd -v +d +b30 +c +p +x"},
    {"no dot gets one",
     [] {
       lmd::copy_text(render_settings.output_name, "PICTURE");
       // Setting a format rewrites the extension of the output name already there, so PICTURE
       // becomes PICTURE.RAW.
       lmd::set_output_format(4);
     },
     " +i*.POV +oPICTURE.RAW +w160 +h100 -a +q2 +fr -v +d +b30 +c +p +x"},
    {"several dots keep the part before the first",
     [] {
       lmd::copy_text(render_settings.output_name, "A.B.C");
       // The name is cut at its first dot before the extension is added: A.B.C gives A.TGA, not
       // A.B.TGA.
       lmd::set_output_format(1);
     },
     " +i*.POV +oA.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x"},
    {"row 1 None gives TGA",
     [] {
       lmd::choose_scene("SCENE.POV");
       lmd::set_output_format(3);
       // Going back from DUMP has to restore the extension too; row 1 shares .TGA with row 2 but
       // writes -f where row 2 writes +ft.
       lmd::set_output_format(1);
     },
     " +iSCENE.POV +oSCENE.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x"},
    {"1024x768", [] { lmd::set_resolution(6); },
     " +i*.POV +o*.TGA +w1024 +h768 -a +q2 -f -v +d +b30 +c +p +x"},
    {"set_resolution out of range changes nothing",
     [] {
       // Row 4 gives 640x480, which differs from the default size, so a later call that fell back
       // to the default would show. 0 and 7 lie just outside the rows 1 to 6.
       lmd::set_resolution(4);
       lmd::set_resolution(0);
       lmd::set_resolution(7);
       lmd::set_resolution(-1);
     },
     " +i*.POV +o*.TGA +w640 +h480 -a +q2 -f -v +d +b30 +c +p +x"},
    {"percent signs written as they are", [] { lmd::choose_scene("%s%d%n100%.POV"); },
     " +i%s%d%n100%.POV +o%s%d%n100%.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x"},
    {"a typed scene name leaves the output name",
     [] {
       lmd::choose_scene("OLD.POV");
       // Writing the buffer directly skips choose_scene, so the output name keeps the OLD it was
       // derived from.
       lmd::copy_text(render_settings.scene_name, "TYPED.POV");
     },
     " +iTYPED.POV +oOLD.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x"},
    {"preview keeps size and output name",
     [] {
       lmd::set_resolution(5);
       lmd::set_output_format(4);
       render_settings.display = 1;
       render_settings.antialias = 4;
       render_settings.quality = 1;
       // The preset resets format, display, antialiasing and quality, yet the .RAW already in the
       // output name remains although the format option is now -f.
       lmd::apply_preview_preset();
     },
     " +i*.POV +o*.RAW +w800 +h600 -a +q2 -f -v +d +b30 +c +p +x"},
    {"every other row",
     [] {
       render_settings.antialias = 2;
       render_settings.quality = 3;
       // Display row 1 turns the pair round: +v -d in place of the default -v +d.
       render_settings.display = 1;
       lmd::set_output_format(3);
     },
     " +i*.POV +o*.DMP +w160 +h100 +a0.4 +q4 +fd +v -d +b30 +c +p +x"},
    {"the rest of the rows",
     [] {
       render_settings.antialias = 4;
       render_settings.quality = 4;
       lmd::set_resolution(3);
       lmd::set_output_format(2);
     },
     " +i*.POV +o*.TGA +w640 +h400 +a0.2 +q6 +ft -v +d +b30 +c +p +x"},
    {"reflect", [] { render_settings.quality = 5; },
     " +i*.POV +o*.TGA +w160 +h100 -a +q8 -f -v +d +b30 +c +p +x"},
    {"quick colour", [] { render_settings.quality = 1; },
     " +i*.POV +o*.TGA +w160 +h100 -a +q0 -f -v +d +b30 +c +p +x"},
};

using lmd_test::read_bytes;

// C: is a fresh host directory; the shell's current directory is C:\WORK.
class OptionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lmd_test::reset_shell_state();
    // DOS counts drives from A: as 0, so 2 is C:.
    lmd::setdisk(2);
    ASSERT_EQ(lmd::chdir("\\WORK"), 0);
  }
  // render_settings and the rest of the shell's state are global and would otherwise carry over
  // into the next test in this process.
  void TearDown() override { lmd_test::reset_shell_state(); }

  // The host's path of the file, so the tests can prepare and read it without going through the
  // shell.
  fs::path file() const { return drive.option_file(); }

  // Declared before scope, whose initializer uses it; destruction runs the other way round, so the
  // machine goes before its drive.
  lmd_test::TempDrive drive{"option_file"};
  pc::MachineScope scope{lmd_test::drive_c_config(drive, lmd_test::StartIn::drive_root)};
};

TEST_F(OptionFileTest, EachChoiceWritesItsLineWithoutALineEnd) {
  for (const OptionCase& c : CASES) {
    // The cases share one global, so each must start from the defaults and not from the choices of
    // the case before.
    render_settings = lmd::RenderSettings{};
    // These 302 bytes are longer than any line in the table; a write that failed to shorten the
    // file would leave some of the X's behind. The temporary stream closes at the end of the
    // statement, so the bytes are in the file before the shell writes.
    std::ofstream(file(), std::ios::binary) << std::string(300, 'X') << "\r\n";
    c.choose();
    ASSERT_EQ(lmd::write_option_file(false), 0) << c.name;
    // Comparing all bytes also rules out a line end or an end-of-file character after the last
    // option.
    EXPECT_EQ(read_bytes(file()), c.line) << c.name;
  }
}

TEST_F(OptionFileTest, DefaultsGiveThe58Characters) {
  ASSERT_EQ(lmd::write_option_file(false), 0);
  std::string bytes = read_bytes(file());
  // 16 for the two names, 12 for the size, 16 from -a to +d and 14 for the fixed options at the
  // end.
  EXPECT_EQ(bytes.size(), 58u);
  EXPECT_EQ(bytes, DEFAULT_LINE);
  EXPECT_EQ(bytes.front(), ' ');
}

TEST_F(OptionFileTest, AFileThatCannotBeWrittenIsReported) {
  // A directory by the name of the file cannot be opened for writing, even by root.
  fs::create_directory(file());
  EXPECT_NE(lmd::write_option_file(false), 0);
  // The name must be free again before the link can take it.
  fs::remove(file());
  // A link out of the drives leads nowhere the shell may write.
  fs::create_symlink("/dev/full", file());
  EXPECT_NE(lmd::write_option_file(false), 0);
}

// A link by the name of the option file is replaced, never written through; a read-only one
// is kept, even for root.
TEST_F(OptionFileTest, ALinkIsReplacedAndAReadOnlyFileKept) {
  // The target lies on the drive, unlike /dev/full in the test before, so the link is not refused
  // for leading outside.
  const fs::path other = drive.root() / "NOTES.TXT";
  std::ofstream(other, std::ios::binary) << "the user's own notes";
  fs::create_symlink(other, file());
  ASSERT_EQ(lmd::write_option_file(false), 0);
  EXPECT_EQ(read_bytes(other), "the user's own notes");
  // symlink_status looks at the entry itself; a plain is_regular_file(file()) would follow a
  // surviving link to NOTES.TXT and pass as well.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file())));
  EXPECT_EQ(read_bytes(file()), DEFAULT_LINE);

  fs::remove(file());
  std::ofstream(file(), std::ios::binary) << "kept";
  fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Root may normally write despite the permission bits, so under root this error has to come from
  // a look at the mode and not from a failed open.
  EXPECT_EQ(lmd::write_option_file(false), EACCES);
  EXPECT_EQ(read_bytes(file()), "kept");
}

// In a mount namespace of its own the working directory is a tmpfs of 16 KiB, filled up:
// the line finds no room and the old LMD.CFG stays whole. The child answers with its exit
// code.
TEST_F(OptionFileTest, AFullDiskLeavesTheOldFileWhole) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can mount";
  // The new namespace and its mount stay with the child, and the test process keeps its own view
  // of the drive.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string work = drive.work().string();
    // The mounts are made private before the tmpfs is added; on a shared mount it could spread
    // back to the parent's namespace. Exit code 3 means that the setup was not possible, which the
    // parent turns into a skip.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("lmd", work.c_str(), "tmpfs", 0, "size=16k") != 0)
      _exit(3);
    const std::string old_line = " +iOLD.POV +oOLD.TGA";
    // Written before the filler, while there is still room.
    std::ofstream(file(), std::ios::binary) << old_line;
    {
      std::ofstream filler(work + "/FILLER", std::ios::binary);
      const std::string block(4096, 'f');
      // Up to 64 blocks of 4 KiB are 256 KiB, 16 times the size of the tmpfs. The flush makes each
      // block reach the disk at once, so the stream turns bad when the space is gone and ends the
      // loop.
      for (int i = 0; i < 64 && filler; ++i) filler << block << std::flush;
    }
    const int error = lmd::write_option_file(false);
    // _exit runs no destructors, so the child's copies of drive and scope clean up nothing that
    // the parent still uses. A failed expectation in the child would not reach the parent's
    // results, hence the code.
    _exit(error == ENOSPC && read_bytes(file()) == old_line ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no tmpfs in a mount namespace of its own here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with ENOSPC, or LMD.CFG changed";
}

TEST(RenderSettingsTest, NamesTooLongForTheirBuffersAreCut) {
  render_settings = lmd::RenderSettings{};
  std::string long_name(100, 'N');
  lmd::choose_scene((long_name + ".POV").c_str());
  // The buffers hold 79 characters and the terminating zero.
  EXPECT_EQ(std::string(render_settings.scene_name), std::string(79, 'N'));
  EXPECT_EQ(std::string(render_settings.output_name), std::string(79, 'N')) << "no room for a dot";
  lmd::choose_scene((std::string(76, 'N') + ".POV").c_str());
  // 76 characters leave 3 places, so the extension itself is cut: ".TG".
  EXPECT_EQ(std::string(render_settings.output_name), std::string(76, 'N') + ".TG");
  // This test has no fixture to reset the global settings.
  render_settings = lmd::RenderSettings{};
}

TEST(RenderSettingsTest, TheLongestLineFitsItsBuffer) {
  lmd::RenderSettings settings;
  // Each fill stops one short of the end and leaves the last element for the terminating zero.
  std::fill(std::begin(settings.scene_name), std::end(settings.scene_name) - 1, 'S');
  std::fill(std::begin(settings.output_name), std::end(settings.output_name) - 1, 'O');
  std::fill(std::begin(settings.width_text), std::end(settings.width_text) - 1, '9');
  std::fill(std::begin(settings.height_text), std::end(settings.height_text) - 1, '9');
  // Row 2 gives " +a0.4", 6 characters where " -a" has 3, and format row 2 gives " +ft", one more
  // than " -f".
  settings.antialias = 2;
  settings.output_format = 2;
  char line[lmd::OPTION_LINE_SIZE];
  size_t length = lmd::compose_option_line(settings, line);
  // One term for each option with its leading blank, the texts counted apart: 3 for " +i", 79 for
  // the scene and so on, 222 in all.
  EXPECT_EQ(length, 3 + 79 + 3 + 79 + 3 + 9 + 3 + 9 + 6 + 4 + 4 + 6 + 14u);
  EXPECT_EQ(std::string(line).substr(length - 14), " +b30 +c +p +x") << "nothing was cut";
}

TEST(RenderSettingsTest, SelectionsOutsideTheTablesWriteNoOption) {
  lmd::RenderSettings settings;
  // Each of the four selections lies outside its rows; its option is left out and no neighbouring
  // row is used, while names, size and the fixed options are still written.
  settings.antialias = 0;
  settings.quality = 7;
  settings.output_format = -1;
  settings.display = 3;
  char line[lmd::OPTION_LINE_SIZE];
  lmd::compose_option_line(settings, line);
  EXPECT_STREQ(line, " +i*.POV +o*.TGA +w160 +h100 +b30 +c +p +x");
}

}  // namespace
