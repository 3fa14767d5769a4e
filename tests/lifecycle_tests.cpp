// The start sequence in this process on a headless machine, and the ends of a run in
// death tests, where exit_shell ends the forked child.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/hardware/scan_codes.h"
#include "pc/machine.h"
#include "shell/app/browsing.h"
#include "shell/app/directory_table.h"
#include "shell/app/event_loop.h"
#include "shell/app/lifecycle.h"
#include "shell/app/main_screen.h"
#include "shell/app/option_file.h"
#include "shell/app/render_settings.h"
#include "shell/input/event_queue.h"
#include "shell/input/key_codes.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/input/mouse.h"
#include "shell/platform/bios.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"
#include "tests/support/drive_c_config.h"
#include "tests/support/shell_state.h"
#include "tests/support/temp_drive.h"

namespace {

using lmd_test::read_bytes;

// The whole option file for untouched settings, compared byte for byte: it starts with a space and
// has no line end. A render with antialias 2 differs only in one switch, so
// KeyBindingsEndTheRunWithTheirCodes derives that line by replacing " -a" with " +a0.4".
constexpr const char* DEFAULT_LINE = " +i*.POV +o*.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x";

class LifecycleTest : public ::testing::Test {
 protected:
  // The machine already exists here, since scope is a member. Drive 2 is C: (0 is A:), and the
  // move from the root to \WORK gives the shell a start directory that differs from the drive's
  // root.
  void SetUp() override {
    lmd_test::reset_shell_state();
    lmd::setdisk(2);
    ASSERT_EQ(lmd::chdir("\\WORK"), 0);
    // Read before any start_shell, which puts its own handler on this vector.
    bios_keyboard = lmd::getvect(0x09);
  }

  // A key pressed and released, as the keyboard sends it.
  void key(uint8_t make) {
    scope->scan_code(make);
    // A release is the make code with the release bit set; the OR gives an int, so it is cast back
    // to a byte.
    scope->scan_code(static_cast<uint8_t>(make | pc::make::RELEASE));
  }
  // Alt goes down before the key and up after it, so that the key's make code arrives while Alt is
  // held.
  void alt_key(uint8_t make) {
    scope->scan_code(pc::make::ALT);
    key(make);
    scope->scan_code(pc::make::ALT | pc::make::RELEASE);
  }

  // The order of these members matters: scope is configured from drive, and on destruction the
  // machine goes first and its folder after it.
  lmd_test::TempDrive drive{"lifecycle"};
  pc::MachineScope scope{lmd_test::drive_c_config(drive, lmd_test::StartIn::drive_root)};
  lmd::InterruptHandler bios_keyboard = nullptr;
};

TEST_F(LifecycleTest, StartShellLeavesTheMachineAsTheShellRunsIn) {
  // Kept both to compare with what the shell saved and to put the vector back at the end of the
  // test.
  lmd::InterruptHandler dos_critical_error = lmd::getvect(0x24);
  lmd::start_shell();
  EXPECT_TRUE(scope->in_graphics());
  EXPECT_TRUE(scope->vga().refresh_on()) << "the finished screen is shown";
  struct Grey {
    int entry;
    uint8_t level;
  };
  // A colour number leads to a palette entry, and that entry selects the DAC register, so the test
  // reads the grey actually shown for the colour. The three components must be equal.
  for (Grey grey : {Grey{8, 36}, Grey{7, 38}, Grey{15, 52}}) {
    pc::Rgb6 rgb = scope->vga().dac(scope->vga().palette_entry(grey.entry));
    EXPECT_EQ(rgb, (pc::Rgb6{grey.level, grey.level, grey.level})) << "entry " << grey.entry;
  }
  ASSERT_NE(lmd::input_queue, nullptr);
  ASSERT_NE(lmd::input_mouse, nullptr);
  EXPECT_EQ(lmd::input_mouse->pixel_coords, 1);
  EXPECT_EQ(lmd::getvect(0x09), lmd::keyboard_handler);
  EXPECT_EQ(lmd::old_int24_vector, dos_critical_error);
  EXPECT_EQ(lmd::start_drive, 2);
  EXPECT_STREQ(lmd::start_directory, "C:\\WORK");
  EXPECT_NE(lmd::getvect(0x24), dos_critical_error) << "the shell answers critical errors";
  // The whole screen: the list over the first listing, the drives, the path.
  EXPECT_EQ(lmd::scene_list, &*lmd::main_screen.scene_list);
  EXPECT_NE(lmd::drive_group, nullptr);
  EXPECT_STREQ(lmd::path_buffer, "C:\\WORK");

  // No exit_shell runs in this test, so it undoes start_shell by hand: the vector, the input
  // hooks, the graphics and the close handler. This must happen before scope is destroyed.
  lmd::setvect(0x24, dos_critical_error);
  lmd::remove_input();
  lmd::closegraph();
  scope->set_close_handler(nullptr);
}

TEST_F(LifecycleTest, VideoRefreshOffAndOn) {
  lmd::video_refresh_off();
  EXPECT_FALSE(scope->vga().refresh_on());
  lmd::video_refresh_on();
  EXPECT_TRUE(scope->vga().refresh_on());
}

using LifecycleDeathTest = LifecycleTest;

TEST_F(LifecycleDeathTest, EscTypedBeforeTheLoopRunsEndsTheShell) {
  // The block runs in a forked child, since the shell ends by ending its process. Esc is pressed
  // before the loop exists, so it has to wait in the queue. The empty pattern accepts whatever the
  // child prints.
  EXPECT_EXIT(
      {
        lmd::start_shell();
        key(pc::make::ESC);
        lmd::run_event_loop();
      },
      testing::ExitedWithCode(0), "");
  // The parent can check this because the child works in the same folder on disk.
  EXPECT_FALSE(std::filesystem::exists(drive.option_file()));
}

// Checked at process exit, after exit_shell has put everything back.
lmd::InterruptHandler expected_keyboard_vector = nullptr;
// These are globals because a function registered with atexit takes no arguments.
lmd::InterruptHandler expected_critical_error_vector = nullptr;
void check_everything_put_back() {
  char cwd[80] = "";
  bool ok = lmd::getvect(0x09) == expected_keyboard_vector &&
            lmd::getvect(0x24) == expected_critical_error_vector && lmd::input_queue == nullptr &&
            lmd::input_mouse == nullptr && !pc::machine().in_graphics() &&
            lmd::getcwd(cwd, sizeof cwd) && std::strcmp(cwd, "C:\\WORK") == 0;
  // A handler that runs during exit must not call exit again. _Exit ends the process at once with
  // 99, which fails the expected code 0.
  if (!ok) std::_Exit(99);
}

// The child changes to \ELSEWHERE after the start, so C:\WORK at exit can only come from the
// shell's own restoring. The window close is reported without the event loop running at all.
TEST_F(LifecycleDeathTest, QuitAndWindowClosePutBackTheStartDirectoryHooksAndGraphics) {
  std::filesystem::create_directories(drive.root() / "ELSEWHERE");
  enum class End { Esc, WindowClosed };
  for (End end : {End::Esc, End::WindowClosed}) {
    EXPECT_EXIT(
        {
          expected_critical_error_vector = lmd::getvect(0x24);
          lmd::start_shell();
          expected_keyboard_vector = bios_keyboard;
          std::atexit(check_everything_put_back);
          lmd::chdir("\\ELSEWHERE");
          if (end == End::Esc) {
            // With Esc the process ends inside run_event_loop, so the close request below the
            // branch is reached only in the other case.
            key(pc::make::ESC);
            lmd::run_event_loop();
          }
          scope->close_requested();
        },
        testing::ExitedWithCode(0), "")
        << (end == End::Esc ? "Esc" : "window closed");
  }
}

// Where the run left the machine, checked at process exit after exit_shell.
int expected_drive = 0;
const char* expected_directory = "";
// Uses 98 where the check above uses 99, so a failed run tells which check it was.
void check_drive_and_directory() {
  char cwd[80] = "";
  bool ok = lmd::getdisk() == expected_drive && lmd::getcwd(cwd, sizeof cwd) &&
            std::strcmp(cwd, expected_directory) == 0;
  if (!ok) std::_Exit(98);
}

// Needs two drives, so it does without the fixture and builds its own configuration. The machine
// is made only inside each child, which leaves the parent free to start the next case from the
// same configuration.
TEST(LifecycleBrowsingTest, QuitRestoresTheStartDriveAndRenderStaysWhereTheUserBrowsed) {
  lmd_test::reset_shell_state();
  lmd_test::TempDrive c_drive{"lifecycle_c"};
  lmd_test::TempDrive d_drive{"lifecycle_d"};
  std::filesystem::create_directories(d_drive.root() / "SUB");
  pc::MachineConfig config = pc::headless_test_config();
  config.drives.mappings = {{'C', c_drive.root().string()}, {'D', d_drive.root().string()}};
  config.drives.start_dir = c_drive.work().string();
  struct Case {
    const char* name;
    uint8_t make;
    int exit_code;
    int drive;
    const char* directory;
    // Defaults to false so that only the last case has to name it.
    bool start_directory_gone = false;
  };
  const Case cases[] = {
      {"Esc", pc::make::ESC, 0, 2, "C:\\WORK"},
      {"F10", pc::make::F10, 1, 3, "D:\\SUB"},
      {"Esc, the start directory gone: its drive's root", pc::make::ESC, 0, 2, "C:\\", true},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          pc::MachineScope scope(config);
          lmd::start_shell();
          expected_drive = c.drive;
          expected_directory = c.directory;
          std::atexit(check_drive_and_directory);
          if (c.start_directory_gone) std::filesystem::remove_all(c_drive.work());
          lmd::setdisk(3);
          lmd::chdir("\\SUB");
          scope->scan_code(c.make);
          scope->scan_code(static_cast<uint8_t>(c.make | pc::make::RELEASE));
          lmd::run_event_loop();
        },
        testing::ExitedWithCode(c.exit_code), "")
        << c.name;
    // Puts back the folder that the last case deletes; where it still exists the call does
    // nothing.
    std::filesystem::create_directories(c_drive.work());
  }
  // Only the F10 case can have written this, as Esc writes no option file.
  EXPECT_EQ(read_bytes(d_drive.root() / "SUB" / "LMD.CFG"), DEFAULT_LINE)
      << "render writes the option file where the user browsed to";
  EXPECT_FALSE(std::filesystem::exists(c_drive.option_file()));
}

struct EndCase {
  const char* name;
  uint8_t make;
  bool alt;
  int exit_code;
  const char* line;  // null: no file
};

TEST_F(LifecycleDeathTest, KeyBindingsEndTheRunWithTheirCodes) {
  // The bare numbers are the keyboard's make codes for the keys in the names, for example 0x13 for
  // R. Exit code 1 stands for a render, 2 for a preview and 0 for a plain quit.
  const EndCase cases[] = {
      {"F10", pc::make::F10, false, 1, DEFAULT_LINE}, {"Alt-R", 0x13, true, 1, DEFAULT_LINE},
      {"F9", 0x43, false, 2, DEFAULT_LINE},           {"Alt-P", 0x19, true, 2, DEFAULT_LINE},
      {"Esc", pc::make::ESC, false, 0, nullptr},      {"Alt-E", 0x12, true, 0, nullptr},
  };
  for (const EndCase& c : cases) {
    // Without this, a file left by the previous case could pass for one written by this case.
    std::filesystem::remove(drive.option_file());
    EXPECT_EXIT(
        {
          lmd::start_shell();
          lmd::render_settings.antialias = 2;
          c.alt ? alt_key(c.make) : key(c.make);
          lmd::run_event_loop();
        },
        testing::ExitedWithCode(c.exit_code), "")
        << c.name;
    if (c.line) {
      std::string expected = c.line;
      // Antialias is 2 in every case, yet only the render writes it. The preview uses a preset of
      // its own, which gives the default line.
      if (c.exit_code == 1) expected.replace(expected.find(" -a"), 3, " +a0.4");
      EXPECT_EQ(read_bytes(drive.option_file()), expected) << c.name;
    } else {
      EXPECT_FALSE(std::filesystem::exists(drive.option_file())) << c.name;
    }
  }
}

TEST_F(LifecycleTest, AFailedWriteKeepsTheShellAndTheChosenSettings) {
  // A folder with the option file's name makes every attempt to write that file fail.
  std::filesystem::create_directory(drive.option_file());
  lmd::render_settings.antialias = 3;
  lmd::render_settings.quality = 6;
  lmd::set_output_format(3);
  // Copied before start_shell, so the comparison at the end also shows that starting the shell
  // leaves the settings alone.
  lmd::RenderSettings chosen = lmd::render_settings;
  lmd::InterruptHandler dos_critical_error = lmd::getvect(0x24);
  lmd::start_shell();
  // One key for each notice.
  key(pc::make::SPACE);
  // Both keys are typed ahead, because nothing can press one while do_preview or do_render is
  // showing its notice. Both calls must return here instead of ending the process.
  key(pc::make::SPACE);
  testing::internal::CaptureStderr();
  lmd::do_preview();
  lmd::do_render();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("lmd: cannot write LMD.CFG: ", 0), 0u) << said;
  // One line for each of the two failed writes.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
  EXPECT_EQ(std::memcmp(&lmd::render_settings, &chosen, sizeof chosen), 0)
      << "the preview preset was undone";
  EXPECT_EQ(lmd::input_queue->get_event().kind, lmd::EVENT_NONE) << "each notice took a key";
  lmd::setvect(0x24, dos_critical_error);
  lmd::remove_input();
  lmd::closegraph();
  scope->set_close_handler(nullptr);
}

TEST_F(LifecycleTest, OtherKeysHaveNoBinding) {
  using namespace lmd;
  // Num Lock stores no key word: its code is one the BIOS never makes.
  const int codes[] = {0,      KEY_ENTER, 'a',      'E',        KEY_NULL,
                       KEY_F1, KEY_UP,    KEY_DOWN, KEY_INSERT, EXTENDED_KEY + 0x45,
                       KEY_F8};
  // The codes go straight to run_key_binding with neither the screen nor the queue set up, so a
  // code without a binding must be turned down without them.
  for (int code : codes) EXPECT_FALSE(run_key_binding(static_cast<uint16_t>(code))) << code;
}

}  // namespace
