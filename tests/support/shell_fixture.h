#pragma once
// The whole shell started in this process on a headless machine on virtual time: C: over
// a temporary directory with the working directory C:\WORK, the main screen built by the
// start sequence, and helpers that press keys, click and read screen areas.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/hardware/scan_codes.h"
#include "pc/machine.h"
#include "pc/script/key_names.h"
#include "shell/app/browsing.h"
#include "shell/app/directory_table.h"
#include "shell/app/event_loop.h"
#include "shell/app/lifecycle.h"
#include "shell/app/main_screen.h"
#include "shell/app/press_latch.h"
#include "shell/app/render_settings.h"
#include "shell/input/event_queue.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/input/mouse.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"
#include "tests/support/events.h"
#include "tests/support/screen_region.h"
#include "tests/support/shell_state.h"
#include "tests/support/temp_drive.h"

namespace lmd_test {

namespace fs = std::filesystem;

class ShellTest : public ::testing::Test {
 protected:
  // Files and directories of the drive before the shell starts: a path ending in "/" is
  // a directory.
  virtual std::vector<std::string> tree() const { return {}; }
  virtual pc::MachineConfig config() const {
    pc::MachineConfig config = pc::headless_test_config();
    config.drives.mappings = {{'C', drive.root().string()}};
    config.drives.start_dir = drive.work().string();
    return config;
  }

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
    scope.emplace(config());
    reset_shell_state();
    dos_critical_error = lmd::getvect(0x24);
    lmd::start_shell();
  }

  void TearDown() override {
    lmd::setvect(0x24, dos_critical_error);
    lmd::remove_input();
    lmd::closegraph();
    (*scope)->set_close_handler(nullptr);
    lmd::clear_entries();
  }

  pc::Machine& machine() { return **scope; }
  pc::Vga& vga() { return machine().vga(); }
  uint8_t at(int x, int y) { return vga().pixel(x, y); }

  // A key pressed and released as the keyboard sends it.
  void key(pc::PhysicalKey physical) {
    auto send = [&](uint8_t code) {
      if (physical.extended) machine().scan_code(pc::make::EXTENDED_PREFIX);
      machine().scan_code(code);
    };
    send(physical.make);
    send(static_cast<uint8_t>(physical.make | pc::make::RELEASE));
  }
  void key(std::string_view name) { key(*pc::key_by_name(name)); }
  // Each character as its key on a US keyboard, Shift where needed.
  void type(std::string_view text) {
    for (char c : text) {
      pc::TypedKey typed = *pc::key_for_character(c);
      if (typed.shift) machine().scan_code(pc::make::LEFT_SHIFT);
      key(typed.key);
      if (typed.shift) machine().scan_code(pc::make::LEFT_SHIFT | pc::make::RELEASE);
    }
  }
  // Events still waiting, taken out of the queue.
  std::vector<lmd::Event> drain() {
    std::vector<lmd::Event> events;
    for (lmd::Event e = lmd::input_queue->get_event(); e.kind != lmd::EVENT_NONE;
         e = lmd::input_queue->get_event())
      events.push_back(e);
    return events;
  }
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

  lmd_test::TempDrive drive{"shell"};
  std::optional<pc::MachineScope> scope;
  lmd::MainScreen& screen = lmd::main_screen;
  lmd::InterruptHandler dos_critical_error = nullptr;
};

}  // namespace lmd_test
