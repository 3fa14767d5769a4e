// Browsing in the built lmd, headless under input scripts: the sorted list, opening
// entries, the root and parent buttons, the drive group and the disk error dialog. Where
// the option file lands and the DOS session the shell leaves behind (LMD_SESSION) show
// where the user went.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pc/dos/dos_session.h"
#include "pc/machine.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/text_field.h"
#include "tests/support/png_reader.h"
#include "tests/support/screen_region.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::DEFAULT_LINE;
using lmd_test::read_bytes;
using Outcome = lmd_test::ChildOutcome;

struct BrowseCase {
  const char* name;
  const char* script;
  int exit_code;
  const char* file;  // where LMD.CFG is, under the drive's host directory; null: none
  const char* line;
  char drive;             // the DOS current drive afterwards
  const char* directory;  // and its current directory
};

class ShellBrowsingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // C:\ holds ROOT.POV, SUB and WORK; the shell starts in C:\WORK.
    for (const char* file :
         {"ROOT.POV", "WORK/CHESS.POV", "WORK/_TEST.POV", "WORK/notes.txt", "SUB/.hidden.POV"})
      lmd_test::put_file(shell.root() / file);
    fs::create_directories(shell.root() / "WORK" / "OLD" / "EMPTY");
    fs::create_directories(shell.root() / "WORK" / ".git");
  }

  std::string drives() const {
    return "A=" + (other.root() / "nofloppy").string() + ";C=" + shell.root().string() +
           ";D=" + other.work().string();
  }
  fs::path host_of(char drive) const { return drive == 'D' ? other.work() : shell.root(); }
  fs::path session_file() const { return shell.root() / "session.txt"; }

  // Every LMD.CFG under the two drives.
  std::vector<fs::path> option_files() const {
    std::vector<fs::path> found;
    for (const fs::path& top : {shell.root(), other.root()})
      for (const auto& entry : fs::recursive_directory_iterator(top))
        if (entry.path().filename() == "LMD.CFG") found.push_back(entry.path());
    return found;
  }

  void check(const BrowseCase& c) {
    for (const fs::path& old : option_files()) fs::remove(old);
    fs::remove(session_file());
    Outcome run = shell.run(c.script, {"LMD_SESSION=" + session_file().string()}, {}, drives());
    EXPECT_TRUE(run.exited(c.exit_code)) << c.name << ": " << run;
    std::vector<fs::path> files = option_files();
    if (c.file) {
      fs::path expected = host_of(c.drive) / c.file;
      ASSERT_EQ(files.size(), 1u) << c.name;
      EXPECT_EQ(files[0], expected) << c.name;
      EXPECT_EQ(read_bytes(expected), c.line) << c.name;
    } else {
      EXPECT_TRUE(files.empty()) << c.name;
    }
    pc::DosSession session;
    std::string error;
    ASSERT_TRUE(pc::parse_dos_session(read_bytes(session_file()), session, error))
        << c.name << ": " << error;
    EXPECT_EQ(session.current_drive, c.drive - 'A') << c.name;
    EXPECT_EQ(session.directories[c.drive - 'A'].value_or("?"), c.directory) << c.name;
  }

  lmd_test::ShellRunner shell{"browse"};
  lmd_test::TempDrive other{"browse_d"};
};

// Rows of C:\WORK, sorted by byte: CHESS.POV, \., \.., \OLD, _TEST.POV (y 55, 70, 85, ...).
TEST_F(ShellBrowsingTest, TheSortedListOpensEachEntry) {
  const BrowseCase cases[] = {
      {"row 1 is CHESS.POV", "dblclick 100 55\nkey F10\n", 1, "WORK/LMD.CFG",
       " +iCHESS.POV +oCHESS.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x", 'C', "\\WORK"},
      {"row 2 is \\.", "dblclick 100 70\nkey F10\n", 1, "WORK/LMD.CFG", DEFAULT_LINE, 'C',
       "\\WORK"},
      {"row 3 is \\..", "dblclick 100 85\nkey F10\n", 1, "LMD.CFG", DEFAULT_LINE, 'C', "\\"},
      {"row 4 is \\OLD", "dblclick 100 100\nkey F10\n", 1, "WORK/OLD/LMD.CFG", DEFAULT_LINE, 'C',
       "\\WORK\\OLD"},
      {"row 5 is _TEST.POV", "dblclick 100 115\nkey F9\n", 2, "WORK/LMD.CFG",
       " +i_TEST.POV +o_TEST.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x", 'C', "\\WORK"},
      {"no row 6", "dblclick 100 130\nkey F10\n", 1, "WORK/LMD.CFG", DEFAULT_LINE, 'C', "\\WORK"},
      {"Down and Enter", "key Down\nkey Down\nkey Down\nkey Enter\nkey F10\n", 1,
       "WORK/OLD/LMD.CFG", DEFAULT_LINE, 'C', "\\WORK\\OLD"},
  };
  for (const BrowseCase& c : cases) check(c);
}

TEST_F(ShellBrowsingTest, RootAndParentButtonsAndEmptyDirectories) {
  const BrowseCase cases[] = {
      // C:\ lists ROOT.POV, \SUB, \WORK: no \. and \.. at a root.
      {"the parent, then row 2 of the root", "click 240 155\ndblclick 100 70\nkey F10\n", 1,
       "SUB/LMD.CFG", DEFAULT_LINE, 'C', "\\SUB"},
      {"the parent of the root is the root", "click 240 155\nclick 240 155\nkey F10\n", 1,
       "LMD.CFG", DEFAULT_LINE, 'C', "\\"},
      {"the root button", "dblclick 100 100\nclick 240 134\nkey F10\n", 1, "LMD.CFG", DEFAULT_LINE,
       'C', "\\"},
      // C:\WORK\OLD\EMPTY lists \. and \.. only.
      {"a directory of nothing but \\. and \\..",
       "dblclick 100 100\ndblclick 100 85\ndblclick 100 85\nkey F10\n", 1, "WORK/OLD/EMPTY/LMD.CFG",
       DEFAULT_LINE, 'C', "\\WORK\\OLD\\EMPTY"},
      // D:\ holds nothing at all.
      {"an empty root", "click 341 145\nkey Enter\ndblclick 100 55\nkey Down\nkey F10\n", 1,
       "LMD.CFG", DEFAULT_LINE, 'D', "\\"},
  };
  for (const BrowseCase& c : cases) check(c);
}

TEST_F(ShellBrowsingTest, QuitRestoresTheStartDirectoryRenderStaysWhereTheUserWent) {
  const BrowseCase cases[] = {
      {"Esc after browsing", "dblclick 100 100\nclick 341 145\nkey Esc\n", 0, nullptr, nullptr, 'C',
       "\\WORK"},
      {"the exit button after browsing", "click 240 134\nclick 554 428\n", 0, nullptr, nullptr, 'C',
       "\\WORK"},
      {"render after browsing", "dblclick 100 100\nclick 554 289\n", 1, "WORK/OLD/LMD.CFG",
       DEFAULT_LINE, 'C', "\\WORK\\OLD"},
      {"preview on another drive", "click 341 145\nkey Alt+P\n", 2, "LMD.CFG", DEFAULT_LINE, 'D',
       "\\"},
  };
  for (const BrowseCase& c : cases) check(c);
}

TEST_F(ShellBrowsingTest, TheDriveGroupWithOneFloppy) {
  // The group shows A:, C:, D:; its second entry is C:, which keeps its directory.
  const BrowseCase cases[] = {
      {"the third entry is D:", "click 341 145\nkey F10\n", 1, "LMD.CFG", DEFAULT_LINE, 'D', "\\"},
      {"the second entry is C:", "dblclick 100 100\nclick 341 145\nclick 315 145\nkey F10\n", 1,
       "WORK/OLD/LMD.CFG", DEFAULT_LINE, 'C', "\\WORK\\OLD"},
      {"A: is not ready: Esc and Enter do nothing, e gives up",
       "click 289 145\nkey Esc\nkey Enter\nclick 320 160\nkey e\nkey F10\n", 1, "WORK/LMD.CFG",
       DEFAULT_LINE, 'C', "\\WORK"},
      {"a click on E)rror gives up", "click 289 145\nclick 240 225\nkey F10\n", 1, "WORK/LMD.CFG",
       DEFAULT_LINE, 'C', "\\WORK"},
      {"the press that opened the dialog does not act in it",
       "press left 289 145\nmove 240 225\nkey F10\nrelease left 240 225\nkey e\nkey Esc\n", 0,
       nullptr, nullptr, 'C', "\\WORK"},
      {"A)gain with the drive still not ready asks again",
       "click 289 145\nkey a\nkey A\nclick 399 225\nkey E\nkey F10\n", 1, "WORK/LMD.CFG",
       DEFAULT_LINE, 'C', "\\WORK"},
  };
  for (const BrowseCase& c : cases) check(c);
}

TEST_F(ShellBrowsingTest, WithoutAMouseDriverTheKeyboardDoesItAll) {
  // The click on D: and the one on 640x480 reach nothing; the keys open \OLD.
  Outcome run = shell.run(
      "click 341 145\nkey Down\nkey Down\nkey Down\nkey Enter\n"
      "click 37 330\nkey F10\n",
      {"LMD_MOUSE=none"}, {}, drives());
  EXPECT_TRUE(run.exited(1)) << run;
  EXPECT_EQ(read_bytes(shell.work() / "OLD" / "LMD.CFG"), DEFAULT_LINE);
}

// The message the dialog shows, drawn by this process as the dialog draws its message field.
std::vector<uint8_t> expected_message(const char* text) {
  pc::MachineScope scope(pc::headless_test_config());
  lmd::reset_graphics_library();
  lmd::registerbgidriver(lmd::EGAVGA_driver);
  int driver = lmd::VGA, mode = lmd::VGAHI;
  lmd::initgraph(&driver, &mode, "");
  lmd::TextField field(nullptr, 155, 155, 484, 200, 1, lmd::RED, lmd::YELLOW);
  field.show_text(text);
  std::vector<uint8_t> pixels = lmd_test::pixels_of(scope->vga(), {155, 155, 484, 200});
  lmd::closegraph();
  return pixels;
}

TEST_F(ShellBrowsingTest, ADriveThatIsNotReadyIsNamedInTheDialog) {
  fs::path shot = shell.root() / "dialog.png";
  Outcome run =
      shell.run("click 289 145\nshot " + shot.string() + "\nkey e\nkey Esc\n", {}, {}, drives());
  ASSERT_TRUE(run.exited(0)) << run;
  lmd_test::IndexedPng png;
  std::string error;
  ASSERT_TRUE(lmd_test::read_indexed_png(shot.string(), png, error)) << error;
  std::vector<uint8_t> expected = expected_message("Error: drive not ready on drive A:");
  int differing = 0;
  std::ostringstream first;
  for (int y = 155, i = 0; y <= 200; ++y)
    for (int x = 155; x <= 484; ++x, ++i)
      if (png.index(x, y) != expected[i] && differing++ == 0)
        first << "(" << x << ", " << y << ") is " << int{png.index(x, y)} << ", not "
              << int{expected[i]};
  EXPECT_EQ(differing, 0) << "the message field differs first at " << first.str();
  // The box around it and its two buttons.
  EXPECT_EQ(png.index(152, 245), 7);
  EXPECT_EQ(png.index(205, 215), 7) << "E)rror";
  EXPECT_EQ(png.index(364, 215), 7) << "A)gain";
}

}  // namespace
