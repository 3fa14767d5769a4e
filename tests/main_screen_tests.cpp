// The main screen's objects as the start sequence builds them: nothing drawn by building,
// the fields' capacities, the option groups' buttons and labels, the list over the
// directory table, the logo from the start directory.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "shell/app/main_screen.h"
#include "shell/app/render_settings.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/shell_fixture.h"

namespace {

using Rect = std::array<int16_t, 4>;

// Checks the main screen by the rectangles and labels of its widgets, by pixels read back from the
// VGA, and by comparing the scene list with the directory table. MainScreenBuildTest starts with
// graphics only, so its tests call build_static_screen() themselves, and draw_static_screen()
// after it where they need the drawn screen. The fixtures on ShellTest supply files for the start
// directory and find the screen ready when the test body begins. Corners go into an array so that
// one comparison covers a whole rectangle.
Rect rect_of(const lmd::Widget& widget) { return {widget.x1, widget.y1, widget.x2, widget.y2}; }

class MainScreenBuildTest : public lmd_test::GraphicsTest {};

TEST_F(MainScreenBuildTest, BuildingDrawsNothing) {
  lmd::build_static_screen();
  EXPECT_TRUE(lmd_test::ink_box(vga()).empty) << lmd_test::ink_box(vga());
  EXPECT_EQ(rect_of(*lmd::main_screen.title_bar), (Rect{6, 6, 631, 33}));
  EXPECT_EQ(lmd::main_screen.title_bar->label, "Tandor LUMIDESK");
  EXPECT_EQ(lmd::main_screen.root_button->label, "\\");
  EXPECT_TRUE(lmd::main_screen.logo_button->label.empty());
}

TEST_F(MainScreenBuildTest, TheFieldsHoldWhatTheSettingsBuffersHold) {
  lmd::build_static_screen();
  lmd::draw_static_screen();
  lmd::MainScreen& s = lmd::main_screen;
  EXPECT_EQ(s.scene_field->capacity, 17);
  EXPECT_EQ(s.output_field->capacity, 17);
  EXPECT_EQ(s.width_field->capacity, 6);
  EXPECT_EQ(s.height_field->capacity, 6);
  // An entry holds capacity + 1 characters and the NUL.
  EXPECT_LE(s.scene_field->capacity + 2, lmd::NAME_SIZE);
  // This needs 6 + 2 = 8 bytes and the scene name 17 + 2 = 19, so a larger capacity calls for a
  // larger buffer.
  EXPECT_LE(s.width_field->capacity + 2, lmd::NUMBER_SIZE);
}

TEST_F(MainScreenBuildTest, OptionGroupsFillTheirRectanglesWithTheTablesLabels) {
  lmd::build_static_screen();
  lmd::draw_static_screen();
  lmd::MainScreen& s = lmd::main_screen;
  // Corners are inclusive: each button is 13 rows high and the tops lie 16 apart, 210, 226, 242
  // and 258.
  const Rect antialias[] = {
      {320, 210, 335, 222}, {320, 226, 335, 238}, {320, 242, 335, 254}, {320, 258, 335, 270}};
  // An ASSERT, because the loop below indexes the buttons by this count.
  ASSERT_EQ(s.antialias_group->option_count, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rect_of(*s.antialias_group->option_buttons[i]), antialias[i]) << i;
    // Button i carries the label of table row i, so the order of the table is the order on the
    // screen.
    EXPECT_EQ(s.antialias_group->option_buttons[i]->label, lmd::ANTIALIAS_TABLE[i].label);
  }
  ASSERT_EQ(s.resolution_group->option_count, 6);
  EXPECT_EQ(rect_of(*s.resolution_group->option_buttons[0]), (Rect{30, 275, 45, 290}));
  // Five steps of 16 from the first button: 275 + 5 * 16 = 355.
  EXPECT_EQ(rect_of(*s.resolution_group->option_buttons[5]), (Rect{30, 355, 45, 370}));
  EXPECT_EQ(s.resolution_group->option_buttons[5]->label, "1024x768");
  struct Group {
    const lmd::RadioGroup& group;
    int16_t count;
    const char* last;
  };
  for (const Group& g : {Group{*s.quality_group, 6, "All"}, Group{*s.output_group, 4, "RAW"},
                         Group{*s.display_group, 2, "Graphics"}}) {
    ASSERT_EQ(g.group.option_count, g.count);
    EXPECT_EQ(g.group.option_buttons[g.count - 1]->label, g.last);
    EXPECT_EQ(g.group.option_buttons[0]->placement, lmd::PLACE_RIGHT);
    EXPECT_EQ(g.group.selected_color, lmd::RED);
    EXPECT_EQ(g.group.normal_color, lmd::LIGHTGRAY);
  }
}

TEST_F(MainScreenBuildTest, TheYellowTandorLiesOverItsBlackCopy) {
  lmd::build_static_screen();
  lmd::draw_static_screen();
  // Saved before the copies are drawn again, since that overwrites the very pixels to be judged.
  std::vector<uint8_t> shown = lmd_test::pixels_of(vga(), {475, 40, 628, 112});
  // The strokes of each copy, found by drawing it again in a colour the panel lacks.
  lmd::settextjustify(lmd::CENTER_TEXT, lmd::CENTER_TEXT);
  // Font, direction, size and justification must match those of the panel's text, or the strokes
  // found would not be the ones it drew.
  lmd::settextstyle(lmd::GOTHIC_FONT, lmd::HORIZ_DIR, 4);
  lmd::setcolor(lmd::BLUE);
  // The shadow goes first, 5 pixels right and down. Where the copies overlap the green then wins,
  // and those pixels must be yellow.
  lmd::outtextxy(555, 75, "Tandor");
  lmd::setcolor(lmd::GREEN);
  lmd::outtextxy(550, 70, "Tandor");
  int yellow = 0, black = 0;
  // Steps through the saved pixels along with x and y, row by row with both corners included: 154
  // * 73 = 11242 pixels.
  size_t i = 0;
  for (int y = 40; y <= 112; ++y)
    for (int x = 475; x <= 628; ++x, ++i) {
      if (at(x, y) == lmd::GREEN) {
        EXPECT_EQ(shown[i], lmd::YELLOW) << x << ", " << y;
        ++yellow;
      } else if (at(x, y) == lmd::BLUE) {
        EXPECT_EQ(shown[i], lmd::BLACK) << x << ", " << y;
        ++black;
      }
    }
  // Without these counts the test would pass if no stroke were found at all.
  EXPECT_GT(yellow, 100);
  EXPECT_GT(black, 20) << "the shadow shows beside the strokes";
}

class MainScreenListTest : public lmd_test::ShellTest {
 protected:
  // The trailing slash makes SUB a directory; the loop adds S0.POV to S11.POV.
  std::vector<std::string> tree() const override {
    std::vector<std::string> items = {"WORK/SUB/"};
    for (int i = 0; i < 12; ++i) items.push_back("WORK/S" + std::to_string(i) + ".POV");
    return items;
  }
};

TEST_F(MainScreenListTest, TheListShowsTheDirectoryTableInEightRows) {
  lmd::ListBox& list = *screen.scene_list;
  EXPECT_EQ(lmd::scene_list, &list);
  EXPECT_EQ(rect_of(list), (Rect{6, 38, 200, 178}));
  EXPECT_EQ(list.visible_rows, 8);
  EXPECT_EQ(rect_of(*list.row_area), (Rect{44, 46, 192, 170}));
  ASSERT_EQ(list.item_count, lmd::dir_count);
  ASSERT_EQ(list.item_count, 15) << "12 scenes, \\., \\.. and \\SUB";
  // Compared index by index, so the order of the list is checked too.
  for (int i = 0; i < list.item_count; ++i) EXPECT_EQ(list.items[i], lmd::dir_entries[i]) << i;
  EXPECT_EQ(list.top, 0);
  EXPECT_EQ(list.cursor, 0);
}

class MainScreenLogoTest : public lmd_test::ShellTest {
 protected:
  // The picture has to be on the drive before the base SetUp runs, because that brings up the
  // screen showing it.
  void SetUp() override {
    // File rows 0..63 in colour 9 on the left half, 12 on the right.
    std::string bytes(118, '\0');
    // Two pixels to a byte: 16 bytes of 99h give 32 pixels of colour 9 and 16 of CCh give 32 of
    // colour 12. Since the rows are all alike, the test cannot tell a picture drawn upside down.
    for (int row = 0; row < 64; ++row) bytes += std::string(16, '\x99') + std::string(16, '\xCC');
    std::ofstream(drive.work() / "BILD.BMP", std::ios::binary) << bytes;
    ShellTest::SetUp();
  }
};

TEST_F(MainScreenLogoTest, TheLogoComesFromTheStartDirectory) {
  EXPECT_EQ(at(522, 180), 9);
  // The logo covers 64 by 64 pixels from 522,180: the left half ends at 522 + 31 = 553, the right
  // half at 585.
  EXPECT_EQ(at(553, 243), 9);
  EXPECT_EQ(at(554, 180), 12);
  EXPECT_EQ(at(585, 243), 12);
  EXPECT_EQ(at(586, 200), lmd::LIGHTGRAY) << "the button's face beside the picture";
}

}  // namespace
