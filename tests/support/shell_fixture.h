#pragma once
// The shell in this process on a headless machine on virtual time. ShellMachine is the
// machine: drives mapped to temporary host directories, keys and mouse actions through the
// virtual keyboard and mouse driver, and either the graphics and input hooks alone (for
// the browsing and the dialogs) or the whole shell built by its start sequence. ShellTest
// is the fixture of the whole shell: C: over a temporary directory with the working
// directory C:\WORK, and helpers that hand events to the loop and read screen areas.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/hardware/scan_codes.h"
#include "pc/machine.h"
#include "pc/script/input_script.h"
#include "pc/script/key_names.h"
#include "shell/app/browsing.h"
#include "shell/app/directory_table.h"
#include "shell/app/event_loop.h"
#include "shell/app/lifecycle.h"
#include "shell/app/main_screen.h"
#include "shell/input/event_queue.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/input/mouse.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"
#include "tests/support/drive_c_config.h"
#include "tests/support/events.h"
#include "tests/support/screen_region.h"
#include "tests/support/shell_state.h"
#include "tests/support/temp_drive.h"

namespace lmd_test {

namespace fs = std::filesystem;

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
  enum class Start { graphics_and_input, whole_shell };

  // Drives below a temporary root of its own as `setup` maps them; graphics and input.
  explicit ShellMachine(const MachineSetup& setup)
      : ShellMachine(std::make_unique<TempDrive>("shell"), setup) {}
  // The machine `config` describes, its drives the caller's.
  ShellMachine(const pc::MachineConfig& config, Start start) : scope_(config), start_(start) {
    begin();
  }
  ~ShellMachine() {
    if (start_ == Start::whole_shell) {
      lmd::setvect(0x24, dos_critical_error_);
      lmd::remove_input();
      lmd::closegraph();
      scope_->set_close_handler(nullptr);
      lmd::clear_entries();
    } else {
      lmd::remove_input();
    }
  }
  ShellMachine(const ShellMachine&) = delete;
  ShellMachine& operator=(const ShellMachine&) = delete;

  // The host directory behind a mapping given as relative to the temporary root.
  fs::path host(const std::string& relative) const { return drive_->root() / relative; }
  pc::Machine& machine() { return *scope_; }
  pc::Vga& vga() { return scope_->vga(); }

  // A key pressed and released as the keyboard sends it.
  void key(pc::PhysicalKey physical) {
    send(physical, true);
    send(physical, false);
  }
  void key(std::string_view name) {
    std::optional<pc::PhysicalKey> physical = pc::key_by_name(name);
    ASSERT_TRUE(physical) << name;
    key(*physical);
  }
  void shifted_key(std::string_view name) {
    send(*pc::key_by_name("Shift"), true);
    key(name);
    send(*pc::key_by_name("Shift"), false);
  }
  // Each character as its key on a US keyboard, Shift where needed.
  void type(std::string_view text) {
    for (char c : text) {
      pc::TypedKey typed = *pc::key_for_character(c);
      if (typed.shift) scope_->scan_code(pc::make::LEFT_SHIFT);
      key(typed.key);
      if (typed.shift) scope_->scan_code(pc::make::LEFT_SHIFT | pc::make::RELEASE);
    }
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
  // Events still waiting, taken out of the queue.
  std::vector<lmd::Event> drain() {
    std::vector<lmd::Event> events;
    if (!lmd::input_queue) return events;
    for (lmd::Event e = lmd::input_queue->get_event(); e.kind != lmd::EVENT_NONE;
         e = lmd::input_queue->get_event())
      events.push_back(e);
    return events;
  }

 private:
  ShellMachine(std::unique_ptr<TempDrive> drive, const MachineSetup& setup)
      : drive_(std::move(drive)),
        scope_(config_for(setup, *drive_)),
        start_(Start::graphics_and_input) {
    begin();
  }

  void begin() {
    reset_shell_state();
    if (start_ == Start::whole_shell) {
      dos_critical_error_ = lmd::getvect(0x24);
      lmd::start_shell();
      return;
    }
    lmd::registerbgidriver(lmd::EGAVGA_driver);
    lmd::registerbgifont(lmd::gothic_font);
    int driver = lmd::VGA, mode = lmd::VGAHI;
    lmd::initgraph(&driver, &mode, "");
    lmd::install_input();
    if (lmd::input_mouse) lmd::input_mouse->pixel_coords = 1;
  }

  static pc::MachineConfig config_for(const MachineSetup& setup, const TempDrive& drive) {
    pc::MachineConfig config = pc::headless_test_config();
    config.drives.mappings.clear();
    for (const pc::DriveMapping& mapping : setup.mappings)
      config.drives.mappings.push_back(
          {mapping.letter, (drive.root() / mapping.host_dir).string()});
    config.drives.floppies = setup.floppies;
    // Hard drives have their disks; the shell starts in the first one's root.
    for (const pc::DriveMapping& mapping : setup.mappings) {
      if (mapping.letter < 'C') continue;
      fs::create_directories(drive.root() / mapping.host_dir);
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

  std::unique_ptr<TempDrive> drive_;  // when the drives are below a root of its own
  pc::MachineScope scope_;
  Start start_;
  lmd::InterruptHandler dos_critical_error_ = nullptr;
};

inline void make_file(const fs::path& path) { std::ofstream(path) << "x"; }

class ShellTest : public ::testing::Test {
 protected:
  // Files and directories of the drive before the shell starts: a path ending in "/" is
  // a directory.
  virtual std::vector<std::string> tree() const { return {}; }
  virtual pc::MachineConfig config() const { return drive_c_config(drive); }

  void SetUp() override {
    for (const std::string& item : tree()) {
      fs::path path = drive.root() / item;
      if (item.back() == '/')
        fs::create_directories(path);
      else {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "// scene\n";
      }
    }
    shell.emplace(config(), ShellMachine::Start::whole_shell);
  }
  void TearDown() override { shell.reset(); }

  pc::Machine& machine() { return shell->machine(); }
  pc::Vga& vga() { return shell->vga(); }
  uint8_t at(int x, int y) { return vga().pixel(x, y); }

  void key(pc::PhysicalKey physical) { shell->key(physical); }
  void key(std::string_view name) { shell->key(name); }
  void type(std::string_view text) { shell->type(text); }
  std::vector<lmd::Event> drain() { return shell->drain(); }
  // A left press and its release at (x, y), as the loop gets them.
  void click(int16_t x, int16_t y, uint16_t double_click = 0) {
    lmd::dispatch_event(mouse_event(1, x, y, double_click));
    lmd::dispatch_event(mouse_event(0, x, y));
  }
  void press_key(uint16_t code) { lmd::dispatch_event(key_event(code)); }

  // The field's area as it is, and whether showing `text` in it again leaves it alike.
  template <typename Field>
  bool shows(Field& field, const char* text) {
    const Region area{field.x1, field.y1, field.x2, field.y2};
    std::vector<uint8_t> before = pixels_of(vga(), area);
    field.show_text(text);
    return pixels_of(vga(), area) == before;
  }

  TempDrive drive{"shell"};
  std::optional<ShellMachine> shell;
  lmd::MainScreen& screen = lmd::main_screen;
};

}  // namespace lmd_test
