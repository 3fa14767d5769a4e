#pragma once
// The shell's machine with drive C: on a host directory of the test's own, for tests of
// the directory table and of the scene list it fills.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/app/directory_table.h"
#include "shell/platform/dos.h"
#include "shell/widgets/list_box.h"
#include "tests/support/screen_region.h"
#include "tests/support/shell_fixture.h"

namespace lmd_test {

namespace fs = std::filesystem;
using Entries = std::vector<std::string>;

inline Entries table() { return Entries(lmd::dir_entries, lmd::dir_entries + lmd::dir_count); }

class DirectoryTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(shell.host("c"));
    ASSERT_EQ(lmd::getdisk(), 2);
  }
  void TearDown() override {
    lmd::scene_list = nullptr;
    lmd::clear_entries();
  }
  fs::path c(const std::string& relative = "") const { return shell.host("c") / relative; }
  void enter(const char* dos_path) { ASSERT_EQ(lmd::chdir(dos_path), 0) << dos_path; }
  // The path display as a fresh row with `text` would draw it.
  void expect_path_shown(const char* text) {
    const Region row{280, 45, 455, 60};
    std::vector<uint8_t> shown = pixels_of(shell.vga(), row);
    lmd::ListRow reference(nullptr, 280, 45, 455, 60, 8, 0);
    reference.show_text(text);
    EXPECT_EQ(shown, pixels_of(shell.vga(), row)) << "path display should show " << text;
    EXPECT_GT(count_in(shell.vga(), row, 0), 0) << "the text is drawn in black";
  }

  ShellMachine shell{machine_setup({{'C', "c"}})};
};

}  // namespace lmd_test
