// A crowded directory: the directory table holds at most 500 entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/app/directory_table.h"
#include "tests/support/directory_table_fixture.h"
#include "tests/support/shell_fixture.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::DirectoryTableTest;
using lmd_test::Entries;
using lmd_test::table;

// A crowded directory keeps every sub-directory, so it can still be left and entered,
// and as many scenes as fit.
TEST_F(DirectoryTableTest, AtMostFiveHundredEntriesSubDirectoriesFirst) {
  // `files` includes the scenes: the first loop names the first `scenes` files .POV and the rest
  // .TXT. The second loop adds scenes when `scenes` exceeds `files`, so {0, 600, ...} still gets
  // 600.
  struct Case {
    int files, scenes, directories;
    int listed_directories, listed_scenes;
  };
  // The listed directories include \. and \.., so 20 made give 22 listed and leave 500 - 22 = 478
  // places for the 1000 scenes. With 600 made, directories alone fill the table.
  const Case cases[] = {
      {20000, 1000, 20, 22, 478},
      {0, 600, 0, 2, 498},
      {0, 10, 600, 500, 0},
  };
  for (const Case& k : cases) {
    fs::remove_all(c("BIG"));
    fs::create_directories(c("BIG"));
    char name[32];
    for (int i = 0; i < k.files; ++i) {
      bool scene = i < k.scenes;
      std::snprintf(name, sizeof name, scene ? "S%05d.POV" : "F%05d.TXT", i);
      lmd_test::make_file(c("BIG") / name);
    }
    for (int i = k.files; i < k.scenes; ++i) {
      std::snprintf(name, sizeof name, "S%05d.POV", i);
      lmd_test::make_file(c("BIG") / name);
    }
    for (int i = 0; i < k.directories; ++i) {
      std::snprintf(name, sizeof name, "D%04d", i);
      fs::create_directory(c("BIG") / name);
    }
    enter("\\BIG");
    lmd::scan_directory(lmd::SCENE_MASK);
    ASSERT_EQ(lmd::dir_count, k.listed_directories + k.listed_scenes) << k.files << " files";
    Entries entries = table();
    // In plain string order a backslash comes after the capital letters, so scenes stand before
    // directories here; directories come first in getting a place, not in the order.
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
    int directories = 0, scenes = 0;
    for (const std::string& entry : entries) {
      if (entry[0] == '\\')
        ++directories;
      else if (entry.ends_with(".POV"))
        ++scenes;
      else
        ADD_FAILURE() << "not a scene: " << entry;
    }
    EXPECT_EQ(directories, k.listed_directories) << k.directories << " directories";
    EXPECT_EQ(scenes, k.listed_scenes) << k.scenes << " scenes";
    // In the last case 602 directories compete for 500 places, so \.. could be among the 102 left
    // out.
    EXPECT_NE(std::find(entries.begin(), entries.end(), "\\.."), entries.end())
        << k.directories << " directories: the way out is kept";
    enter("\\");
  }
}

}  // namespace
