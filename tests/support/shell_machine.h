#pragma once
// A headless machine in graphics mode with the input hooks installed and drives mapped to
// temporary host directories, for in-process tests of the browsing and the dialogs. Keys
// and mouse actions go through the virtual keyboard and mouse driver into input_queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "pc/hardware/scan_codes.h"
#include "pc/machine.h"
#include "pc/script/input_script.h"
#include "pc/script/key_names.h"
#include "shell/input/event_queue.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/input/mouse.h"
#include "shell/platform/graphics.h"
#include "tests/support/shell_state.h"
#include "tests/support/temp_drive.h"

namespace lmd_test {

struct MachineSetup {
  std::vector<pc::DriveMapping> mappings;  // host directories below the temporary root
  int floppies = 1;
  std::string script;  // delivered while the program waits, as LMD_INPUT would
};

inline MachineSetup machine_setup(std::vector<pc::DriveMapping> mappings, int floppies = 1,
                                  std::string script = {}) {
  MachineSetup setup;
  setup.mappings = std::move(mappings);
  setup.floppies = floppies;
  setup.script = std::move(script);
  return setup;
}

class ShellMachine {
 public:
  explicit ShellMachine(const MachineSetup& setup) : scope_(config_for(setup, drive_)) {
    reset_shell_state();
    lmd::registerbgidriver(lmd::EGAVGA_driver);
    lmd::registerbgifont(lmd::gothic_font);
    int driver = lmd::VGA, mode = lmd::VGAHI;
    lmd::initgraph(&driver, &mode, "");
    lmd::install_input();
    if (lmd::input_mouse) lmd::input_mouse->pixel_coords = 1;
  }
  ~ShellMachine() { lmd::remove_input(); }
  ShellMachine(const ShellMachine&) = delete;
  ShellMachine& operator=(const ShellMachine&) = delete;

  // The host directory behind a mapping given as relative to the temporary root.
  std::filesystem::path host(const std::string& relative) const { return drive_.root() / relative; }
  pc::Machine& machine() { return *scope_; }
  pc::Vga& vga() { return scope_->vga(); }

  void key(std::string_view name) {
    std::optional<pc::PhysicalKey> key = pc::key_by_name(name);
    ASSERT_TRUE(key) << name;
    send(*key, true);
    send(*key, false);
  }
  void shifted_key(std::string_view name) {
    send(*pc::key_by_name("Shift"), true);
    key(name);
    send(*pc::key_by_name("Shift"), false);
  }
  void press(int x, int y) {
    scope_->mouse_moved(x, y);
    scope_->mouse_button(pc::MouseButton::Left, true);
  }
  void release(int x, int y) {
    scope_->mouse_moved(x, y);
    scope_->mouse_button(pc::MouseButton::Left, false);
  }
  void click(int x, int y) {
    press(x, y);
    release(x, y);
  }
  // Takes out whatever the hooks have queued.
  void drain() {
    while (lmd::input_queue && lmd::input_queue->get_event().kind != lmd::EVENT_NONE) {
    }
  }

 private:
  static pc::MachineConfig config_for(const MachineSetup& setup, const lmd_test::TempDrive& drive) {
    pc::MachineConfig config = pc::headless_test_config();
    config.drives.mappings.clear();
    for (const pc::DriveMapping& mapping : setup.mappings)
      config.drives.mappings.push_back(
          {mapping.letter, (drive.root() / mapping.host_dir).string()});
    config.drives.floppies = setup.floppies;
    // Hard drives have their disks; the shell starts in the first one's root.
    for (const pc::DriveMapping& mapping : setup.mappings) {
      if (mapping.letter < 'C') continue;
      std::filesystem::create_directories(drive.root() / mapping.host_dir);
      if (config.drives.start_dir.empty())
        config.drives.start_dir = (drive.root() / mapping.host_dir).string();
    }
    config.script = pc::parse_input_script(setup.script).steps;
    return config;
  }
  void send(pc::PhysicalKey key, bool down) {
    if (key.extended) scope_->scan_code(pc::make::EXTENDED_PREFIX);
    scope_->scan_code(down ? key.make : static_cast<uint8_t>(key.make | pc::make::RELEASE));
  }

  lmd_test::TempDrive drive_{"shell"};
  pc::MachineScope scope_;
};

inline void make_file(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

}  // namespace lmd_test
