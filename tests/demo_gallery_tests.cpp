// The built lmd_demo, headless, driven by a script: Tab brings up the widget gallery, whose
// widgets answer real input through the shell's hooks; Tab again goes back to the platform
// page. The script's screenshots are read back by colour number.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "shell/platform/graphics.h"
#include "tests/support/child_process.h"
#include "tests/support/png_reader.h"

namespace {

namespace fs = std::filesystem;
using namespace lmd;

class DemoGalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lmd_gallery_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  lmd_test::ChildOutcome run(const std::string& script) {
    std::ofstream(dir_ / "input.txt") << script;
    lmd_test::ChildOptions options;
    options.argv = {lmd_test::built_program("lmd_demo")};
    options.variables = {"LMD_VIDEO=headless", "LMD_INPUT=" + (dir_ / "input.txt").string()};
    options.errors = dir_ / "stderr.txt";
    return lmd_test::ChildProcess(options).wait();
  }

  std::string shot(const char* name) const { return (dir_ / name).string(); }

  lmd_test::IndexedPng read(const char* name) {
    lmd_test::IndexedPng png;
    std::string error;
    EXPECT_TRUE(lmd_test::read_indexed_png(shot(name), png, error)) << error;
    return png;
  }

  fs::path dir_;
};

struct Pixel {
  const char* what;
  int x, y;
  uint8_t colour;
};

void expect_pixels(const lmd_test::IndexedPng& png, const std::vector<Pixel>& pixels) {
  if (png.width != 640 || png.height != 480) return ADD_FAILURE() << "no 640x480 screenshot";
  for (const Pixel& p : pixels)
    EXPECT_EQ(png.index(p.x, p.y), p.colour) << p.what << " at (" << p.x << ", " << p.y << ")";
}

TEST_F(DemoGalleryTest, TabShowsTheGalleryWhoseGroupsAnswerClicks) {
  const std::string script = "key Tab\nshot " + shot("drawn.png") +
                             "\n"
                             "click 552 310\n"  // drive C
                             "click 351 328\n"  // antialiasing 0.2
                             "click 351 304\n"  // between two antialiasing buttons
                             "shot " +
                             shot("clicked.png") + "\nkey Tab\nshot " + shot("platform.png") +
                             "\nkey Esc\n";
  lmd_test::ChildOutcome outcome = run(script);
  ASSERT_TRUE(outcome.exited(0)) << outcome;

  lmd_test::IndexedPng drawn = read("drawn.png");
  expect_pixels(drawn, {
                           {"title bar", 20, 20, MAGENTA},
                           {"between the panels", 319, 250, DARKGRAY},
                           {"drive C, not selected", 540, 300, LIGHTGRAY},
                           {"antialiasing 0.2, not selected", 351, 328, LIGHTGRAY},
                       });
  ASSERT_EQ(drawn.palette.size(), 16u);
  EXPECT_EQ(drawn.palette[DARKGRAY], 0x919191u) << "the shell's softened grey";

  expect_pixels(read("clicked.png"), {
                                         {"drive C", 540, 300, RED},
                                         {"drive A", 500, 300, LIGHTGRAY},
                                         {"antialiasing 0.2", 351, 328, RED},
                                         {"antialiasing 0.1", 351, 312, LIGHTGRAY},
                                     });

  lmd_test::IndexedPng platform = read("platform.png");
  expect_pixels(platform, {{"colour bar 15", 595, 100, WHITE}, {"colour bar 4", 190, 100, RED}});
  ASSERT_EQ(platform.palette.size(), 16u);
  EXPECT_EQ(platform.palette[WHITE], 0xFFFFFFu) << "the VGA's own white again";
  EXPECT_EQ(platform.palette[DARKGRAY], 0x555555u);
}

// The leftmost and rightmost columns of `colour` inside a rectangle; (-1, -1) if none.
std::pair<int, int> ink_columns(const lmd_test::IndexedPng& png, int x1, int y1, int x2, int y2,
                                uint8_t colour) {
  std::pair<int, int> columns{-1, -1};
  if (png.width != 640 || png.height != 480) return columns;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      if (png.index(x, y) != colour) continue;
      if (columns.first < 0 || x < columns.first) columns.first = x;
      columns.second = std::max(columns.second, x);
    }
  return columns;
}

TEST_F(DemoGalleryTest, TheTextFieldTakesTypingAndTheListsChoice) {
  const std::string script =
      "key Tab\n"
      "click 38 286\n"  // T: line entry in the text field
      "type AB\n"
      "key Enter\n"
      "key Tab\n"  // away and back: the gallery draws itself again
      "key Tab\n"
      "key Down\n"  // the list's cursor to its second row
      "shot " +
      shot("typed.png") +
      "\n"
      "key Enter\n"
      "shot " +
      shot("chosen.png") +
      "\n"
      "key Esc\n";
  lmd_test::ChildOutcome outcome = run(script);
  ASSERT_TRUE(outcome.exited(0)) << outcome;

  // Inside the field's edge, drawn again from what the gallery kept: the text from x 55 (the
  // field's margin), no cursor left.
  lmd_test::IndexedPng typed = read("typed.png");
  expect_pixels(typed, {{"text field after the entry", 280, 286, LIGHTGRAY},
                        {"list cursor row", 510, 81, WHITE},
                        {"list first row", 510, 66, CYAN}});
  auto [left, right] = ink_columns(typed, 53, 278, 292, 295, BLACK);
  EXPECT_GE(left, 55);
  EXPECT_LE(left, 56);
  EXPECT_GE(right, 66) << "two characters";
  EXPECT_LE(right, 70) << "no cursor after them";

  // Enter in the list puts \SCENES, seven characters, into the field.
  std::tie(left, right) = ink_columns(read("chosen.png"), 53, 278, 292, 295, BLACK);
  EXPECT_GE(left, 55);
  EXPECT_GE(right, 106);
  EXPECT_LE(right, 110);
}

}  // namespace
