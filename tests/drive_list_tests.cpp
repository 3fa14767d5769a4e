// The drive labels and the change of drive: which drives the group shows and which drive
// each entry selects (one or two floppies, letters with gaps, more drives than labels),
// and a drive that is not ready: the dialog, giving up and trying again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/app/browsing.h"
#include "shell/app/critical_error.h"
#include "shell/app/directory_table.h"
#include "shell/app/disk_error_dialog.h"
#include "shell/app/lifecycle.h"
#include "shell/app/press_latch.h"
#include "shell/platform/dos.h"
#include "shell/widgets/button.h"
#include "shell/widgets/list_box.h"
#include "shell/widgets/text_field.h"
#include "tests/support/events.h"
#include "tests/support/png_reader.h"
#include "tests/support/screen_region.h"
#include "tests/support/shell_fixture.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

Strings labels() {
  Strings out;
  for (int16_t i = 0; i < lmd::drive_count; ++i) out.push_back(lmd::drive_labels[i]);
  return out;
}
std::vector<int16_t> numbers() {
  return std::vector<int16_t>(lmd::drive_numbers, lmd::drive_numbers + lmd::drive_count);
}
Strings table() { return Strings(lmd::dir_entries, lmd::dir_entries + lmd::dir_count); }

std::vector<pc::DriveMapping> hard_drives(const std::string& letters) {
  std::vector<pc::DriveMapping> mappings;
  for (char letter : letters) mappings.push_back({letter, std::string(1, letter)});
  return mappings;
}

// The main screen's part in a drive change: the list over the table and the group.
class Browser {
 public:
  explicit Browser(lmd_test::ShellMachine& shell) {
    lmd::install_critical_error_handler();
    lmd::start_drive = static_cast<int16_t>(lmd::getdisk());
    lmd::scan_directory(lmd::SCENE_MASK);
    list = std::make_unique<lmd::ListBox>(nullptr, 6, 38, 200, 178, lmd::dir_entries,
                                          lmd::dir_count, 8, 8, 15);
    list->draw();
    lmd::scene_list = list.get();
    lmd::build_drive_list();
    shell.drain();
  }
  ~Browser() {
    lmd::scene_list = nullptr;
    lmd::clear_entries();
  }
  // A left click on the group's entry, as the main loop passes it on.
  int16_t click_drive(int16_t position) {
    lmd::Button& button = *lmd::drive_group->option_buttons[position - 1];
    int16_t hit = lmd::drive_group->handle_click(
        lmd_test::mouse_event(1, static_cast<int16_t>((button.x1 + button.x2) / 2),
                              static_cast<int16_t>((button.y1 + button.y2) / 2)));
    if (hit) lmd::change_drive(hit);
    return hit;
  }
  Strings listed() const {
    return Strings(list->items.begin(), list->items.begin() + list->item_count);
  }

  std::unique_ptr<lmd::ListBox> list;
};

TEST(DriveListTest, LabelsAndTheDrivesTheySelect) {
  struct Case {
    const char* what;
    int floppies;
    std::string letters;  // hard drives mapped
    Strings labels;
    std::vector<int16_t> numbers;
  };
  const Case cases[] = {
      {"one floppy: B: is A: again", 1, "C", {"A:", "C:"}, {1, 3}},
      {"one floppy, two hard drives", 1, "CD", {"A:", "C:", "D:"}, {1, 3, 4}},
      {"two floppies", 2, "C", {"A:", "B:", "C:"}, {1, 2, 3}},
      {"letters with gaps", 1, "CF", {"A:", "C:", "F:"}, {1, 3, 6}},
      {"gaps, two floppies", 2, "DGK", {"A:", "B:", "D:", "G:", "K:"}, {1, 2, 4, 7, 11}},
      {"more drives than labels, one floppy",
       1,
       "CDEFGHIJKLMNOPQRSTUVWXYZ",
       {"A:", "C:", "D:", "E:", "F:", "G:", "H:", "I:", "J:", "K:", "L:",
        "M:", "N:", "O:", "P:", "Q:", "R:", "S:", "T:", "U:", "V:", "W:"},
       {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
      {"more drives than labels, two floppies",
       2,
       "CDEFGHIJKLMNOPQRSTUVWXYZ",
       {"A:", "B:", "C:", "D:", "E:", "F:", "G:", "H:", "I:", "J:", "K:",
        "L:", "M:", "N:", "O:", "P:", "Q:", "R:", "S:", "T:", "U:", "V:"},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}},
  };
  for (const Case& k : cases) {
    // A click that wrongly chose a floppy meets its dialog: e gives up, so the test fails
    // instead of waiting.
    lmd_test::ShellMachine shell{
        lmd_test::machine_setup(hard_drives(k.letters), k.floppies, "key e\n")};
    for (char letter : k.letters) fs::create_directories(shell.host(std::string(1, letter)));
    Browser browser(shell);
    EXPECT_EQ(lmd::has_two_floppies(), k.floppies == 2) << k.what;
    EXPECT_EQ(labels(), k.labels) << k.what;
    EXPECT_EQ(numbers(), k.numbers) << k.what;
    ASSERT_NE(lmd::drive_group, nullptr);
    EXPECT_EQ(lmd::drive_group->option_count, lmd::drive_count) << k.what;
    const lmd_test::Region group{280, 125, 455, 165};
    EXPECT_GT(lmd_test::count_in(shell.vga(), group, 7), 0) << k.what << ": the group is drawn";
    EXPECT_EQ(lmd_test::count_in(shell.vga(), group, 4), 0) << k.what << ": none shown selected";
    EXPECT_EQ(lmd::getdisk(), lmd::start_drive) << "the probe goes back to the start drive";

    // Each entry selects the drive it names; the floppies hold no disk here, so skip them.
    for (int16_t position = 1; position <= lmd::drive_count; ++position) {
      const std::string label = lmd::drive_labels[position - 1];
      if (label == "A:" || label == "B:") continue;
      ASSERT_EQ(browser.click_drive(position), position) << k.what << " " << label;
      EXPECT_EQ(lmd::getdisk(), label[0] - 'A') << k.what << " " << label;
      EXPECT_EQ(std::string(lmd::path_buffer), label + "\\") << k.what;
    }
  }
}

// Only bits 6-7 of the low byte count: bit 0 (floppies present) and the high byte do not.
TEST(DriveListTest, TwoFloppiesFromTheEquipmentWord) {
  struct Case {
    uint16_t equipment;
    bool two;
  };
  const Case cases[] = {
      {0x0021, false}, {0x0061, true}, {0x00A1, true},  {0x00E1, true},
      {0x0040, true},  {0x0080, true}, {0x0001, false}, {0xFF3F, false},
  };
  lmd_test::ShellMachine shell{lmd_test::machine_setup(hard_drives("C"))};
  for (const Case& k : cases) {
    shell.machine().bda().set_word(pc::bda::EQUIPMENT_WORD, k.equipment);
    EXPECT_EQ(lmd::has_two_floppies(), k.two) << std::hex << k.equipment;
  }
}

TEST(DriveListTest, TheGroupSitsBesideThePathDisplay) {
  lmd_test::ShellMachine shell{lmd_test::machine_setup(hard_drives("CD"))};
  fs::create_directories(shell.host("C"));
  fs::create_directories(shell.host("D"));
  Browser browser(shell);
  EXPECT_EQ(lmd::drive_group->x1, 280);
  EXPECT_EQ(lmd::drive_group->y1, 125);
  EXPECT_EQ(lmd::drive_group->x2, 455);
  EXPECT_EQ(lmd::drive_group->y2, 165);
  for (int16_t i = 0; i < lmd::drive_count; ++i)
    EXPECT_EQ(lmd::drive_group->option_buttons[i]->label, lmd::drive_labels[i]);
  // Drawn in its look: centred engraved labels in black on grey buttons, none selected.
  const lmd_test::Region group{280, 125, 455, 165};
  const std::vector<uint8_t> shown = lmd_test::pixels_of(shell.vga(), group);
  const char* const expected_labels[] = {"A:", "C:", "D:"};
  lmd::RadioGroup reference(nullptr, 280, 125, 455, 165, 3, 7, expected_labels, lmd::PLACE_CENTER,
                            1, 4, 7, 0);
  reference.draw();
  EXPECT_EQ(shown, lmd_test::pixels_of(shell.vga(), group));
}

TEST(DriveListTest, ChangingDriveListsItsCurrentDirectory) {
  lmd_test::ShellMachine shell{lmd_test::machine_setup(hard_drives("CD"))};
  fs::create_directories(shell.host("C"));
  fs::create_directories(shell.host("D/SCENES"));
  lmd_test::make_file(shell.host("D/SCENES/CHESS.POV"));
  lmd_test::make_file(shell.host("C/HOME.POV"));
  ASSERT_EQ(lmd::chdir("D:\\SCENES"), 0);
  Browser browser(shell);
  EXPECT_EQ(browser.listed(), Strings{"HOME.POV"});
  browser.click_drive(3);
  EXPECT_EQ(lmd::getdisk(), 3);
  EXPECT_STREQ(lmd::path_buffer, "D:\\SCENES");
  EXPECT_EQ(browser.listed(), (Strings{"CHESS.POV", "\\.", "\\.."}));
  EXPECT_EQ(browser.list->cursor, 0);
  // The entry already selected runs the whole change again.
  lmd::chdir("\\");
  browser.click_drive(3);
  EXPECT_STREQ(lmd::path_buffer, "D:\\");
  EXPECT_EQ(browser.listed(), Strings{"\\SCENES"});
}

// A: is mapped to a directory that does not exist yet: a floppy drive without a disk.
class DriveProbeTest : public ::testing::Test {
 protected:
  static lmd_test::MachineSetup setup(const std::string& script) {
    return lmd_test::machine_setup({{'A', "floppy"}, {'C', "C"}}, 1, script);
  }
  static void prepare(lmd_test::ShellMachine& shell) {
    fs::create_directories(shell.host("C"));
    lmd_test::make_file(shell.host("C/HOME.POV"));
  }
  std::string shot_path() const {
    return (fs::temp_directory_path() /
            ("lmd_dialog_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
        .string();
  }
};

TEST_F(DriveProbeTest, GivingUpLeavesEverythingButTheClickedEntry) {
  const std::string shot = shot_path();
  lmd_test::ShellMachine shell{setup("shot " + shot + "\nkey e\n")};
  prepare(shell);
  Browser browser(shell);
  const Strings before = table();
  // The box below the drive group, whose clicked entry is redrawn.
  const lmd_test::Region box_area{150, 166, 489, 250};
  const std::vector<uint8_t> under_box = lmd_test::pixels_of(shell.vga(), box_area);
  ASSERT_EQ(browser.click_drive(1), 1);
  EXPECT_EQ(lmd::getdisk(), 2) << "still on C:";
  EXPECT_EQ(table(), before);
  EXPECT_EQ(browser.listed(), before);
  EXPECT_STREQ(lmd::path_buffer, "C:\\");
  EXPECT_STREQ(lmd::disk_error_message, "Error: drive not ready on drive A:");
  lmd::Button& a = *lmd::drive_group->option_buttons[0];
  EXPECT_EQ(shell.vga().pixel(a.x1 + 3, a.y1 + 3), 4) << "A: still drawn selected";
  EXPECT_EQ(lmd_test::pixels_of(shell.vga(), box_area), under_box) << "the dialog is gone";

  // The screen while the dialog waited, against the dialog's widgets drawn afresh.
  lmd_test::IndexedPng png;
  std::string error;
  ASSERT_TRUE(lmd_test::read_indexed_png(shot, png, error)) << error;
  fs::remove(shot);
  lmd::Button box(nullptr, 150, 150, 489, 250, "", 1, lmd::PLACE_CENTER, 0, 7, 0);
  lmd::TextField message(nullptr, 155, 155, 484, 200, 1, 4, 14);
  lmd::Button error_button(nullptr, 200, 210, 280, 240, "E)rror", 1, lmd::PLACE_CENTER, 0, 7, 0);
  lmd::Button again_button(nullptr, 359, 210, 439, 240, "A)gain", 1, lmd::PLACE_CENTER, 0, 7, 0);
  box.draw();
  message.show_text("Error: drive not ready on drive A:");
  error_button.draw();
  again_button.draw();
  int differences = 0;
  for (int y = 150; y <= 250; ++y)
    for (int x = 150; x <= 489; ++x) differences += png.index(x, y) != shell.vga().pixel(x, y);
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(png.index(170, 162), 4) << "red message field";
  EXPECT_EQ(png.index(160, 240), 7) << "grey box";
  int yellow = 0;
  for (int y = 156; y < 200; ++y)
    for (int x = 156; x < 484; ++x) yellow += png.index(x, y) == 14;
  EXPECT_GT(yellow, 100) << "yellow text";
}

lmd::InterruptHandler keyboard_after_disk = nullptr;
fs::path disk_to_insert;

// The disk goes in while the dialog waits, just before the key that answers.
void insert_disk_then_key() {
  fs::create_directories(disk_to_insert / "SCENES");
  lmd_test::make_file(disk_to_insert / "FLOPPY.POV");
  keyboard_after_disk();
}

TEST_F(DriveProbeTest, AgainSucceedsOnceTheDiskIsIn) {
  lmd_test::ShellMachine shell{setup("key a\n")};
  prepare(shell);
  Browser browser(shell);
  disk_to_insert = shell.host("floppy");
  keyboard_after_disk = lmd::getvect(0x09);
  lmd::setvect(0x09, insert_disk_then_key);
  unsigned raised_before = shell.machine().drives().critical_errors().raised_count();
  browser.click_drive(1);
  EXPECT_EQ(shell.machine().drives().critical_errors().raised_count(), raised_before + 1)
      << "the second probe passed";
  EXPECT_EQ(lmd::getdisk(), 0);
  EXPECT_STREQ(lmd::path_buffer, "A:\\");
  EXPECT_EQ(browser.listed(), (Strings{"FLOPPY.POV", "\\SCENES"}));
  EXPECT_EQ(lmd::crit_error_recorded, 0);
  EXPECT_EQ(lmd::disk_error_dialog(), lmd::DISK_ERROR_NONE);
}

// The press that chose the drive is still held when the dialog opens: moved onto a
// button it does nothing; the shot is only taken while the dialog still waits.
TEST_F(DriveProbeTest, TheHeldPressDoesNotActInTheDialog) {
  const std::string shot = shot_path();
  lmd_test::ShellMachine shell{setup("move 240 225\nmove 400 225\nshot " + shot +
                                     "\nrelease left 400 225\nclick 400 225\nkey e\n")};
  prepare(shell);
  Browser browser(shell);
  lmd::Button& a = *lmd::drive_group->option_buttons[0];
  shell.press((a.x1 + a.x2) / 2, (a.y1 + a.y2) / 2);
  lmd::press_latch = 1;  // the main loop acted on this press
  shell.drain();
  unsigned raised_before = shell.machine().drives().critical_errors().raised_count();
  browser.click_drive(1);
  EXPECT_TRUE(fs::exists(shot)) << "the dialog was still open after the held moves";
  fs::remove(shot);
  EXPECT_EQ(shell.machine().drives().critical_errors().raised_count(), raised_before + 2)
      << "the new click chose Again, then e gave up";
  EXPECT_EQ(lmd::getdisk(), 2);
}

// The disk is taken out of the current drive: the scan goes on with what it gets, the path
// keeps its text, and the error waits for the next change of drive.
TEST_F(DriveProbeTest, AScanOfADriveNoLongerReady) {
  lmd_test::ShellMachine shell{setup("key e\n")};
  prepare(shell);
  fs::create_directories(shell.host("floppy"));
  lmd_test::make_file(shell.host("floppy/DISK.POV"));
  Browser browser(shell);
  browser.click_drive(1);
  ASSERT_EQ(lmd::getdisk(), 0);
  ASSERT_EQ(browser.listed(), Strings{"DISK.POV"});
  fs::remove_all(shell.host("floppy"));
  lmd::change_directory("\\");
  EXPECT_STREQ(lmd::path_buffer, "A:\\");
  EXPECT_EQ(table(), Strings{});
  EXPECT_EQ(browser.listed(), Strings{});
  EXPECT_EQ(lmd::crit_error_recorded, 1);
  EXPECT_EQ(lmd::crit_error_drive, 0);
  browser.click_drive(2);
  EXPECT_STREQ(lmd::disk_error_message, "Error: drive not ready on drive A:");
  EXPECT_EQ(lmd::getdisk(), 0) << "given up: still on A:";
}

// An error met by a scan and not yet shown is reported by the next change of drive,
// naming its own drive; Again then probes the drive just chosen.
TEST_F(DriveProbeTest, AnEarlierErrorIsShownByTheNextChange) {
  lmd_test::ShellMachine shell{setup("key a\n")};
  prepare(shell);
  Browser browser(shell);
  lmd::ffblk found;
  EXPECT_NE(lmd::findfirst("A:\\*.*", &found, 0), 0);
  EXPECT_EQ(lmd::crit_error_recorded, 1);
  browser.click_drive(2);
  EXPECT_STREQ(lmd::disk_error_message, "Error: drive not ready on drive A:");
  EXPECT_EQ(lmd::getdisk(), 2) << "C: probed again after Again, and chosen";
}

}  // namespace
