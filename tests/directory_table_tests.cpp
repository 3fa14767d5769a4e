// The directory table: what a scan lists and in which order, names that could not be
// chosen whole, the sort on its own, and the changes of directory that reload the scene
// list (tests/slow/directory_table_crowded_tests.cpp has the cap of 500 entries).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "shell/app/browsing.h"
#include "shell/app/directory_table.h"
#include "shell/platform/dos.h"
#include "shell/widgets/list_box.h"
#include "shell/widgets/text_field.h"
#include "tests/support/directory_table_fixture.h"
#include "tests/support/screen_region.h"
#include "tests/support/shell_fixture.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::DirectoryTableTest;
using lmd_test::Entries;
using lmd_test::table;

TEST_F(DirectoryTableTest, SubDirectoriesSortAmongScenesByByteOrder) {
  fs::create_directories(c("SUB/OLD"));
  for (const char* name : {"_TEST.POV", "CHESS.POV", "README.TXT", "NOTES"})
    lmd_test::make_file(c("SUB") / name);
  enter("\\SUB");
  lmd::scan_directory(lmd::SCENE_MASK);
  // Compared byte by byte, C is 0x43, the backslash 0x5C and the underscore 0x5F, which puts the
  // directories between the two scenes.
  EXPECT_EQ(table(), (Entries{"CHESS.POV", "\\.", "\\..", "\\OLD", "_TEST.POV"}));
  EXPECT_STREQ(lmd::path_buffer, "C:\\SUB");
  expect_path_shown("C:\\SUB");
}

// The directory search lists sub-directories only, the scene search normal files only: a
// directory whose name ends in .POV is listed once, as a directory; hidden ones not at all.
TEST_F(DirectoryTableTest, EachSearchListsOnlyItsOwnKind) {
  fs::create_directories(c("SUB/DIR.POV"));
  fs::create_directories(c("SUB/.HIDDEN"));
  for (const char* name : {"lower.pov", ".SECRET.POV", "NOTES", "SCENE.POV.BAK"})
    lmd_test::make_file(c("SUB") / name);
  enter("\\SUB");
  lmd::scan_directory(lmd::SCENE_MASK);
  // The mask matches in either case and the name keeps its own spelling: l is 0x6C, so lower.pov
  // follows the backslash entries.
  EXPECT_EQ(table(), (Entries{"\\.", "\\..", "\\DIR.POV", "lower.pov"}));
}

TEST_F(DirectoryTableTest, ARootListsNoDotEntries) {
  fs::create_directories(c("SCENES"));
  lmd_test::make_file(c("A.POV"));
  lmd::scan_directory(lmd::SCENE_MASK);
  EXPECT_EQ(table(), (Entries{"A.POV", "\\SCENES"}));
}

TEST_F(DirectoryTableTest, AnEmptyRootGivesAnEmptyTableAndShowsTheRoot) {
  lmd_test::make_file(c("OTHER.TXT"));
  lmd::scan_directory(lmd::SCENE_MASK);
  EXPECT_EQ(table(), Entries{});
  EXPECT_STREQ(lmd::path_buffer, "C:\\");
  expect_path_shown("C:\\");
}

TEST_F(DirectoryTableTest, ARescanReplacesTheWholeTable) {
  fs::create_directories(c("ONE"));
  lmd_test::make_file(c("ONE/FIRST.POV"));
  fs::create_directories(c("TWO"));
  lmd_test::make_file(c("TWO/SECOND.POV"));
  enter("\\ONE");
  lmd::scan_directory(lmd::SCENE_MASK);
  enter("\\TWO");
  lmd::scan_directory(lmd::SCENE_MASK);
  EXPECT_EQ(table(), (Entries{"SECOND.POV", "\\.", "\\.."}));
}

TEST_F(DirectoryTableTest, NamesThatCouldNotBeChosenWholeAreNotListed) {
  const std::string fits = std::string(75, 'F') + ".POV";      // 79: scene_name holds it
  const std::string too_long = std::string(76, 'L') + ".POV";  // 80
  const std::string far_too_long = std::string(81, 'X') + ".POV";
  const std::string deep = std::string(63, 'D');  // as deep as a DOS path goes
  for (const std::string& name : {fits, too_long, far_too_long}) lmd_test::make_file(c(name));
  fs::create_directories(c(deep));
  lmd::scan_directory(lmd::SCENE_MASK);
  // 79 characters is the longest name listed and 80 the shortest refused, which pins the limit
  // from both sides. The name of 85 must be left out as well, not cut to fit.
  EXPECT_EQ(table(), (Entries{fits, "\\" + deep}));
}

// Only what LMD.CFG can carry as one switch is offered as a scene; sub-directories may hold
// blanks, since LMD.CFG names the scene relative to the directory it lies in.
TEST_F(DirectoryTableTest, ScenesWhoseNamesWouldSplitTheOptionLineAreNotListed) {
  for (const char* name : {"MY SCENE.POV", "TAB\tX.POV", "A+B.POV", "X -ooops.POV", "DEL\x7f.POV"})
    lmd_test::make_file(c(name));
  fs::create_directories(c("OLD ONES"));
  lmd::scan_directory(lmd::SCENE_MASK);
  EXPECT_EQ(table(), (Entries{"A+B.POV", "\\OLD ONES"}));
}

TEST_F(DirectoryTableTest, ChangeDirectoryReloadsTheListAtItsTop) {
  fs::create_directories(c("SUB"));
  lmd_test::make_file(c("SUB/CHESS.POV"));
  lmd_test::make_file(c("TOP.POV"));
  lmd::scan_directory(lmd::SCENE_MASK);
  const char* const none[] = {""};
  lmd::ListBox list(nullptr, 6, 38, 200, 178, none, 0, 8, 8, 15);
  lmd::scene_list = &list;

  struct Step {
    const char* path;
    const char* current;
    Entries listed;
  };
  const Step steps[] = {
      {"SUB", "C:\\SUB", {"CHESS.POV", "\\.", "\\.."}},
      {".", "C:\\SUB", {"CHESS.POV", "\\.", "\\.."}},  // \. re-reads the same directory
      {"", "C:\\SUB", {"CHESS.POV", "\\.", "\\.."}},   // the empty path changes nothing
      {"NOWHERE", "C:\\SUB", {"CHESS.POV", "\\.", "\\.."}},
      {"..", "C:\\", {"TOP.POV", "\\SUB"}},
      {"..", "C:\\", {"TOP.POV", "\\SUB"}},  // the parent of a root is the root again
      {"SUB", "C:\\SUB", {"CHESS.POV", "\\.", "\\.."}},
      {"\\", "C:\\", {"TOP.POV", "\\SUB"}},
  };
  for (const Step& step : steps) {
    // The cursor is moved off the top first, so finding it at 0 afterwards shows that the list was
    // loaded anew, even in steps that stay in the same directory.
    list.cursor = 1;
    lmd::change_directory(step.path);
    EXPECT_STREQ(lmd::path_buffer, step.current) << "after \"" << step.path << "\"";
    EXPECT_EQ(table(), step.listed) << "after \"" << step.path << "\"";
    EXPECT_EQ(Entries(list.items.begin(), list.items.begin() + list.item_count), step.listed);
    EXPECT_EQ(list.top, 0);
    EXPECT_EQ(list.cursor, 0);
  }
  // As open_entry passes it: the entry's own text, freed by the re-read.
  ASSERT_STREQ(lmd::dir_entries[1], "\\SUB");
  // The last step ended in the root, so entry 1 is \SUB; adding 1 skips the backslash that marks a
  // directory and passes SUB as a relative path.
  lmd::change_directory(lmd::dir_entries[1] + 1);
  EXPECT_STREQ(lmd::path_buffer, "C:\\SUB");
}

TEST_F(DirectoryTableTest, AFullDirectoryStaysUsable) {
  fs::create_directories(c("FULL"));
  char name[32];
  for (int i = 0; i < 700; ++i) {
    std::snprintf(name, sizeof name, "S%04d.POV", i);
    lmd_test::make_file(c("FULL") / name);
  }
  const char* const none[] = {""};
  lmd::ListBox list(nullptr, 6, 38, 200, 178, none, 0, 8, 8, 15);
  lmd::scene_list = &list;
  lmd::change_directory("FULL");
  // 700 scenes and two dot entries compete for 500 places. 498 scenes stay, and since S sorts
  // before the backslash, the dot entries take the last two rows, 498 and 499.
  ASSERT_EQ(lmd::dir_count, lmd::DIR_MAX_ENTRIES);
  ASSERT_EQ(list.item_count, lmd::DIR_MAX_ENTRIES);
  EXPECT_EQ(list.items[498], "\\.");
  EXPECT_EQ(list.items[499], "\\..");
  lmd::change_directory("..");
  EXPECT_STREQ(lmd::path_buffer, "C:\\");
  EXPECT_EQ(table(), Entries{"\\FULL"});
}

class SortEntriesTest : public ::testing::Test {
 protected:
  void TearDown() override { lmd::clear_entries(); }
  // Each entry is a heap copy with its closing zero. Nothing here checks the cap, so callers may
  // pass at most DIR_MAX_ENTRIES names.
  void fill(const Entries& names) {
    lmd::clear_entries();
    for (const std::string& name : names) {
      char* entry = new char[name.size() + 1];
      std::memcpy(entry, name.c_str(), name.size() + 1);
      lmd::dir_entries[lmd::dir_count++] = entry;
    }
  }
  // The expected order comes from strcmp, which compares bytes as unsigned, so 0x80 ranks after
  // the tilde even where char is signed.
  static Entries byte_order(Entries names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return std::strcmp(a.c_str(), b.c_str()) < 0;
    });
    return names;
  }
};

TEST_F(SortEntriesTest, AscendingUnsignedByteOrder) {
  const Entries cases[] = {
      {},
      {"ONE.POV"},
      {"B.POV", "A.POV"},
      {"_TEST.POV", "\\OLD", "\\..", "CHESS.POV", "\\."},
      // The backslash ranks after digits, capitals and ! # $ % & ' ( ) - @, before ^ _ { } ~
      // ` and bytes from 0x80 on.
      {"~A.POV", "\\X", "1.POV", "!.POV", "@.POV", "^.POV", "`.POV", "\x80.POV", "\xE9T.POV",
       "{.POV", "}.POV", "Z.POV", "-.POV", "(.POV"},
      {"\\E", "\\D", "\\C", "\\B", "\\A"},
      {"A", "AB", "ABC", "A.POV"},
  };
  for (const Entries& names : cases) {
    fill(names);
    // Both bounds are inclusive. The empty table gives the range 0 to -1 and a single name 0 to 0,
    // and the sort has to accept both.
    lmd::sort_entries(0, static_cast<int16_t>(lmd::dir_count - 1));
    EXPECT_EQ(table(), byte_order(names)) << names.size() << " names";
  }
}

TEST_F(SortEntriesTest, SortedReversedAndShuffledTables) {
  Entries names;
  char name[32];
  for (int i = 0; i < lmd::DIR_MAX_ENTRIES; ++i) {
    // Every third name is a directory: 0 gives \D0000, 1 and 2 give S0001.POV and S0002.POV. The
    // numbers keep all names different, so there is just one right order.
    std::snprintf(name, sizeof name, i % 3 ? "S%04d.POV" : "\\D%04d", i);
    names.push_back(name);
  }
  Entries sorted = byte_order(names);
  Entries reversed(sorted.rbegin(), sorted.rend());
  std::vector<Entries> inputs = {sorted, reversed};
  std::mt19937 random(7);
  for (int i = 0; i < 20; ++i) {
    std::shuffle(names.begin(), names.end(), random);
    inputs.push_back(names);
  }
  for (const Entries& input : inputs) {
    fill(input);
    lmd::sort_entries(0, static_cast<int16_t>(lmd::dir_count - 1));
    ASSERT_EQ(table(), sorted);
  }
}

TEST_F(SortEntriesTest, OnlyTheGivenRangeMoves) {
  fill({"Z", "D", "C", "B", "A"});
  lmd::sort_entries(1, 3);
  // Positions 1 to 3 held D, C, B and are turned round; Z and A stay at the ends although they are
  // out of order there.
  EXPECT_EQ(table(), (Entries{"Z", "B", "C", "D", "A"}));
}

}  // namespace
