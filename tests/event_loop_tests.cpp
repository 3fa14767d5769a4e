// The main loop's dispatch on the real main screen, in this process: what each left
// press and each key does, the latch that makes one press act once, opening list entries,
// line entry from the four small buttons, and the notice when LMD.CFG cannot be written.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/app/critical_error.h"
#include "shell/app/option_file.h"
#include "shell/input/key_codes.h"
#include "shell/widgets/name_shortening.h"
#include "tests/support/screen_text.h"
#include "tests/support/shell_fixture.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::mouse_event;
using lmd_test::pixels_of;

// Centres of the objects the tests press.
constexpr int16_t ROW_X = 100;
constexpr int16_t row_y(int row) { return static_cast<int16_t>(55 + 15 * row); }
struct Point {
  int16_t x, y;
};
constexpr Point RES_320 = {37, 298};
constexpr Point RES_640x480 = {37, 330};
constexpr Point RES_1024 = {37, 362};
constexpr Point AA_HIGH = {327, 248};
constexpr Point QUALITY_ALL = {157, 295};
constexpr Point OUT_NONE = {327, 317};
constexpr Point OUT_TARGA = {327, 332};
constexpr Point OUT_DUMP = {327, 348};
constexpr Point OUT_RAW = {327, 363};
constexpr Point DISPLAY_TEXT = {157, 347};
constexpr Point SCENE_BUTTON = {290, 78};
constexpr Point OUTPUT_BUTTON = {290, 106};
constexpr Point WIDTH_BUTTON = {37, 217};
constexpr Point HEIGHT_BUTTON = {37, 242};
constexpr Point ROOT_BUTTON = {240, 134};
constexpr Point PARENT_BUTTON = {240, 155};
constexpr Point EXIT_BUTTON = {554, 428};
constexpr Point RENDER_BUTTON = {554, 289};

class EventLoopTest : public lmd_test::ShellTest {
 protected:
  std::vector<std::string> tree() const override {
    return {"WORK/CHESS.POV", "WORK/_TEST.POV", "WORK/OLD/", "WORK/OLD/KNIGHT.POV", "ROOT.POV"};
  }
  void click_at(Point p) { click(p.x, p.y); }
  std::string path_shown() const { return lmd::path_buffer; }
};

// Input delivered as LMD_INPUT would, when the shell waits for it.
class ScriptedEventLoopTest : public EventLoopTest {
 protected:
  pc::MachineConfig config() const override {
    pc::MachineConfig config = EventLoopTest::config();
    config.script = pc::parse_input_script(script()).steps;
    return config;
  }
  virtual std::string script() const = 0;
};

TEST_F(EventLoopTest, OptionGroupsStoreWhatTheyReport) {
  click_at(OUT_TARGA);
  click_at(RES_320);
  click_at(AA_HIGH);
  click_at(QUALITY_ALL);
  click_at(DISPLAY_TEXT);
  EXPECT_EQ(lmd::render_settings.output_format, 2);
  EXPECT_STREQ(lmd::render_settings.width_text, "320");
  EXPECT_STREQ(lmd::render_settings.height_text, "200");
  EXPECT_EQ(lmd::render_settings.antialias, 3);
  EXPECT_EQ(lmd::render_settings.quality, 6);
  EXPECT_EQ(lmd::render_settings.display, 1);
  EXPECT_TRUE(shows(*screen.width_field, "320"));
  EXPECT_TRUE(shows(*screen.height_field, "200"));
}

TEST_F(EventLoopTest, TheWidthAndHeightFieldsStartEmptyAndShowTheChosenResolution) {
  std::vector<uint8_t> empty = pixels_of(vga(), {47, 210, 110, 225});
  screen.width_field->draw();
  EXPECT_EQ(pixels_of(vga(), {47, 210, 110, 225}), empty) << "drawn without a text";
  click_at(RES_640x480);
  EXPECT_TRUE(shows(*screen.width_field, "640"));
  EXPECT_TRUE(shows(*screen.height_field, "480"));
  EXPECT_FALSE(shows(*screen.width_field, "64"));
  click_at(RES_1024);
  EXPECT_TRUE(shows(*screen.width_field, "1024"));
  EXPECT_TRUE(shows(*screen.height_field, "768"));
}

TEST_F(EventLoopTest, AHeldPressActsOnceAndOnlyALeftReleaseFreesIt) {
  struct Step {
    uint8_t buttons;
    Point at;
  };
  // Held on 640x480, then over 320x200 with right and middle pressed and let go too.
  const Step steps[] = {
      {1, RES_640x480}, {1, RES_320}, {3, RES_320}, {1, RES_320},
      {5, RES_320},     {1, RES_320}, {2, RES_320}, {4, RES_320},
  };
  for (const Step& step : steps)
    lmd::dispatch_event(mouse_event(step.buttons, step.at.x, step.at.y));
  EXPECT_STREQ(lmd::render_settings.width_text, "640");
  // A right or middle event without the left button is a left release: the next press acts.
  lmd::dispatch_event(mouse_event(1, RES_320.x, RES_320.y));
  EXPECT_STREQ(lmd::render_settings.width_text, "320");
}

TEST_F(EventLoopTest, RightAndMiddlePressesDoNothing) {
  std::vector<uint8_t> before = pixels_of(vga(), {0, 0, 639, 479});
  for (uint8_t buttons : {2, 4, 6}) {
    for (Point p : {EXIT_BUTTON, RENDER_BUTTON, RES_320, SCENE_BUTTON, ROOT_BUTTON}) {
      lmd::dispatch_event(mouse_event(buttons, p.x, p.y));
      lmd::dispatch_event(mouse_event(0, p.x, p.y));
    }
  }
  EXPECT_EQ(pixels_of(vga(), {0, 0, 639, 479}), before);
  EXPECT_STREQ(lmd::render_settings.width_text, "160") << "the default, untouched";
  EXPECT_EQ(path_shown(), "C:\\WORK");
  EXPECT_TRUE(machine().speaker().log().empty()) << "no button flashed";
}

TEST_F(EventLoopTest, PressesOnNothingAndOnTheScreensOwnFieldsDoNothing) {
  // Anything that started a line entry would take these keys.
  type("z");
  key("Enter");
  std::vector<uint8_t> before = pixels_of(vga(), {0, 0, 639, 479});
  const Point idle[] = {
      {380, 78},   // scene_field
      {380, 106},  // output_field
      {80, 217},   // width_field
      {80, 242},   // height_field
      {320, 20},   // title_bar
      {554, 210},  // logo
      {360, 52},   // path_display
      {60, 440},   // lower panel
      {316, 200},  // a caption frame, outside its group
      {380, 248},  // a group's label, outside its button
  };
  for (Point p : idle) click_at(p);
  EXPECT_EQ(pixels_of(vga(), {0, 0, 639, 479}), before);
  EXPECT_STREQ(lmd::render_settings.scene_name, "*.POV");
  EXPECT_EQ(drain().size(), 2u) << "the keys are still waiting";

  // A press that nothing takes is still the press: held onto a button, it does nothing.
  lmd::dispatch_event(mouse_event(1, 60, 440));
  lmd::dispatch_event(mouse_event(1, RES_640x480.x, RES_640x480.y));
  EXPECT_STREQ(lmd::render_settings.width_text, "160");
}

TEST_F(EventLoopTest, TheListIsSortedAndASingleClickOnlyMovesTheCursor) {
  const char* expected[] = {"CHESS.POV", "\\.", "\\..", "\\OLD", "_TEST.POV"};
  ASSERT_EQ(lmd::dir_count, 5);
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(lmd::dir_entries[i], expected[i]) << i;
  click(ROW_X, row_y(3));
  EXPECT_EQ(screen.scene_list->cursor, 3);
  EXPECT_EQ(path_shown(), "C:\\WORK");
  click(ROW_X, row_y(0));
  EXPECT_STREQ(lmd::render_settings.scene_name, "*.POV");
  // A row below the last entry is no entry.
  click(ROW_X, row_y(6), 1);
  EXPECT_EQ(path_shown(), "C:\\WORK");
}

TEST_F(EventLoopTest, ADoubleClickOrEnterOpensTheEntryUnderTheCursor) {
  // The second press of a double click carries the mark.
  click(ROW_X, row_y(0));
  click(ROW_X, row_y(0), 1);
  EXPECT_STREQ(lmd::render_settings.scene_name, "CHESS.POV");
  EXPECT_STREQ(lmd::render_settings.output_name, "CHESS.TGA");
  EXPECT_TRUE(shows(*screen.scene_field, "CHESS.POV"));
  EXPECT_TRUE(shows(*screen.output_field, "CHESS.TGA"));

  press_key(lmd::KEY_DOWN);  // Down to \.
  press_key(lmd::KEY_DOWN);  // \..
  press_key(lmd::KEY_DOWN);  // \OLD
  press_key(lmd::KEY_ENTER);
  EXPECT_EQ(path_shown(), "C:\\WORK\\OLD");
  EXPECT_EQ(screen.scene_list->cursor, 0) << "a new list starts at its top";
  click(ROW_X, row_y(2));
  click(ROW_X, row_y(2), 1);  // \.. back up
  EXPECT_EQ(path_shown(), "C:\\WORK");
  click(ROW_X, row_y(1));
  click(ROW_X, row_y(1), 1);  // \. stays
  EXPECT_EQ(path_shown(), "C:\\WORK");
}

TEST_F(EventLoopTest, RootAndParentButtons) {
  click_at(PARENT_BUTTON);
  EXPECT_EQ(path_shown(), "C:\\");
  // At a root there are no \. and \.. entries.
  ASSERT_EQ(lmd::dir_count, 2);
  EXPECT_STREQ(lmd::dir_entries[0], "ROOT.POV");
  EXPECT_STREQ(lmd::dir_entries[1], "\\WORK");
  click_at(PARENT_BUTTON);
  EXPECT_EQ(path_shown(), "C:\\") << "the parent of a root is the root";
  lmd::chdir("\\WORK\\OLD");
  click_at(ROOT_BUTTON);
  EXPECT_EQ(path_shown(), "C:\\");
  EXPECT_EQ(lmd::getdisk(), 2);
}

TEST_F(EventLoopTest, ATypedSceneNameChangesOnlyTheSceneName) {
  click(ROW_X, row_y(0));
  click(ROW_X, row_y(0), 1);
  type("MY.POV");
  key("Enter");
  click_at(SCENE_BUTTON);
  EXPECT_STREQ(lmd::render_settings.scene_name, "MY.POV");
  EXPECT_STREQ(lmd::render_settings.output_name, "CHESS.TGA");
  EXPECT_TRUE(shows(*screen.scene_field, "MY.POV"));
  EXPECT_TRUE(shows(*screen.output_field, "CHESS.TGA"));
}

// A scene whose name is longer than the fields: 40 characters.
constexpr char LONG_SCENE[] = "a_scene_whose_name_runs_to_forty_chs.pov";
static_assert(sizeof LONG_SCENE == 41);

class LongNameTest : public EventLoopTest {
 protected:
  std::vector<std::string> tree() const override { return {std::string("WORK/") + LONG_SCENE}; }
};

// The name fields show a long name as its head, a mark and its tail, the extension kept,
// and draw nothing beside themselves: the logo panel next to them stays as it was.
TEST_F(LongNameTest, ALongNameStaysInsideTheNameFields) {
  ASSERT_EQ(lmd::dir_count, 3);
  ASSERT_STREQ(lmd::dir_entries[2], LONG_SCENE) << "after \\. and \\..";
  const std::vector<uint8_t> before = pixels_of(vga(), {0, 0, 639, 479});
  lmd::open_entry(3);
  ASSERT_STREQ(lmd::render_settings.scene_name, LONG_SCENE) << "the whole name is chosen";
  const std::vector<uint8_t> after = pixels_of(vga(), {0, 0, 639, 479});
  const lmd::EditField* fields[] = {&*screen.scene_field, &*screen.output_field};
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      bool inside = false;
      for (const lmd::EditField* f : fields)
        inside = inside || (x >= f->x1 && x <= f->x2 && y >= f->y1 && y <= f->y2);
      if (inside) continue;
      const size_t i = static_cast<size_t>(y) * 640 + x;
      ASSERT_EQ(after[i], before[i]) << "drawn beside the fields at " << x << "," << y;
    }
  auto pixel = [&](int x, int y) { return at(x, y); };
  const std::string mark(1, lmd::NAME_MARK);
  EXPECT_EQ(lmd_test::read_line(pixel, 307, 74, 18, lmd::BLACK), "a_scene_" + mark + "y_chs.pov");
  EXPECT_EQ(lmd_test::read_line(pixel, 307, 102, 18, lmd::BLACK), "a_scene_" + mark + "y_chs.TGA");

  // The output name made from it holds the host name still: shortened in each format.
  click_at(OUT_DUMP);
  ASSERT_STREQ(lmd::render_settings.output_name, "a_scene_whose_name_runs_to_forty_chs.DMP");
  EXPECT_EQ(lmd_test::read_line(pixel, 307, 102, 18, lmd::BLACK), "a_scene_" + mark + "y_chs.DMP");
  for (int y = 96; y <= 116; ++y)
    for (int x = 456; x < 640; ++x)
      ASSERT_EQ(at(x, y), before[static_cast<size_t>(y) * 640 + x])
          << "drawn beside the output field at " << x << "," << y;
}

// The field's right edge is x 455; the cells from x 307 hold 18 characters inside it.
constexpr int NAME_LEFT = 307;
constexpr int OUTPUT_TOP = 102;
constexpr int CELLS_INSIDE = 18;

// The longest output name a user can type, delivered while the entry waits: more keys than
// the keyboard buffer holds at once.
class TypedOutputNameTest : public ScriptedEventLoopTest {
 protected:
  std::string script() const override { return "type ABCDEFGHIJKLMNOPQR\nkey Enter\n"; }
};

// A typed name and the names made from it run on past the field's edge, as every text of
// a field does: the whole name is drawn, over the panel beside the field.
TEST_F(TypedOutputNameTest, RunsOnPastTheFieldWithEachExtension) {
  click_at(OUTPUT_BUTTON);
  ASSERT_STREQ(lmd::render_settings.output_name, "ABCDEFGHIJKLMNOPQR");
  const lmd_test::Region beside{456, OUTPUT_TOP, 639, OUTPUT_TOP + 7};
  const std::vector<uint8_t> before = pixels_of(vga(), beside);
  struct Case {
    Point format;
    std::string name;
  };
  const Case cases[] = {{OUT_NONE, "ABCDEFGHIJKLMNOPQR.TGA"},
                        {OUT_TARGA, "ABCDEFGHIJKLMNOPQR.TGA"},
                        {OUT_DUMP, "ABCDEFGHIJKLMNOPQR.DMP"},
                        {OUT_RAW, "ABCDEFGHIJKLMNOPQR.RAW"}};
  auto pixel = [&](int x, int y) { return at(x, y); };
  for (const Case& c : cases) {
    click_at(c.format);
    EXPECT_EQ(lmd::render_settings.output_name, c.name);
    EXPECT_EQ(lmd_test::read_line(pixel, NAME_LEFT, OUTPUT_TOP, CELLS_INSIDE, lmd::BLACK),
              c.name.substr(0, CELLS_INSIDE));
    EXPECT_TRUE(lmd_test::draws_text(pixel, NAME_LEFT + 8 * CELLS_INSIDE, OUTPUT_TOP,
                                     c.name.substr(CELLS_INSIDE), lmd::BLACK))
        << c.name << ": its end is not drawn past the field";
    EXPECT_NE(pixels_of(vga(), beside), before) << c.name << ": nothing drawn past x 455";
  }
}

// The path display's cells start at x 284, 21 of them inside its right edge (x 455).
constexpr int PATH_LEFT = 284;
constexpr int PATH_TOP = 48;
constexpr int PATH_CELLS = 21;

class DeepPathTest : public EventLoopTest {
 protected:
  std::vector<std::string> tree() const override {
    return {"WORK/SCENES/OLD/ABCDEFGH/IJKLMNOP/", "WORK/projects/a_directory_with_a_long_name/"};
  }
};

TEST_F(DeepPathTest, APathOfDosNamesRunsOnPastThePathDisplay) {
  lmd::change_directory("\\WORK\\SCENES\\OLD\\ABCDEFGH\\IJKLMNOP");
  const std::string path = path_shown();
  ASSERT_EQ(path, "C:\\WORK\\SCENES\\OLD\\ABCDEFGH\\IJKLMNOP");
  auto pixel = [&](int x, int y) { return at(x, y); };
  EXPECT_EQ(lmd_test::read_line(pixel, PATH_LEFT, PATH_TOP, PATH_CELLS, lmd::BLACK),
            path.substr(0, PATH_CELLS));
  EXPECT_TRUE(lmd_test::draws_text(pixel, PATH_LEFT + 8 * PATH_CELLS, PATH_TOP,
                                   path.substr(PATH_CELLS), lmd::BLACK))
      << "the path's end is not drawn past the display";
}

// A host directory's name longer than DOS's: the path shows its end, where the user is,
// behind the mark, inside the display.
TEST_F(DeepPathTest, APathWithALongHostNameShowsItsEndBehindTheMark) {
  const lmd_test::Region beside{456, 45, 639, 60};
  const std::vector<uint8_t> before = pixels_of(vga(), beside);
  lmd::change_directory("\\WORK\\projects\\a_directory_with_a_long_name");
  ASSERT_EQ(path_shown(), "C:\\WORK\\projects\\a_directory_with_a_long_name");
  auto pixel = [&](int x, int y) { return at(x, y); };
  EXPECT_EQ(lmd_test::read_line(pixel, PATH_LEFT, PATH_TOP, PATH_CELLS, lmd::BLACK),
            std::string(1, lmd::NAME_MARK) + "ory_with_a_long_name");
  EXPECT_EQ(pixels_of(vga(), beside), before) << "drawn beside the path display";
}

TEST_F(EventLoopTest, TheOutputGroupReDerivesTheExtensionOfATypedName) {
  struct Case {
    const char* typed;
    Point format;
    const char* expected;
  };
  const Case cases[] = {
      {"PIC", OUT_DUMP, "PIC.DMP"},
      {"A.B.C", OUT_TARGA, "A.TGA"},
      {"scene.raw", OUT_DUMP, "scene.DMP"},
  };
  for (const Case& c : cases) {
    type(c.typed);
    key("Enter");
    click_at(OUTPUT_BUTTON);
    EXPECT_STREQ(lmd::render_settings.output_name, c.typed) << "as typed";
    click_at(c.format);
    EXPECT_STREQ(lmd::render_settings.output_name, c.expected) << c.typed;
    EXPECT_TRUE(shows(*screen.output_field, c.expected)) << c.typed;
  }
  EXPECT_STREQ(lmd::render_settings.scene_name, "*.POV");
}

TEST_F(EventLoopTest, NumbersTypedAfterXAndY) {
  type("800");
  key("Enter");
  click_at(WIDTH_BUTTON);
  type("0");
  key("Enter");
  click_at(HEIGHT_BUTTON);
  EXPECT_STREQ(lmd::render_settings.width_text, "800");
  EXPECT_STREQ(lmd::render_settings.height_text, "100") << "0 is refused";
  EXPECT_TRUE(shows(*screen.width_field, "800"));
  // Seven digits fill the field, an eighth replaces the seventh.
  type("12345678");
  key("Enter");
  click_at(HEIGHT_BUTTON);
  EXPECT_STREQ(lmd::render_settings.height_text, "1234568");
}

// What the speaker had sounded when the first key of a line entry arrived.
std::vector<unsigned> heard_at_key;
lmd::InterruptHandler entry_keyboard = nullptr;
std::vector<unsigned> tones_heard() {
  std::vector<unsigned> heard;
  for (const pc::Tone& tone : pc::machine().speaker().log()) heard.push_back(tone.hz);
  return heard;
}
void note_tones_then_key() {
  if (heard_at_key.empty()) heard_at_key = tones_heard();
  entry_keyboard();
}

class SmallButtonTest : public ScriptedEventLoopTest {
 protected:
  // One Enter for each line entry, delivered when the entry waits for it.
  std::string script() const override { return "key Enter\nkey Enter\nkey Enter\nkey Enter\n"; }
};

TEST_F(SmallButtonTest, EachFlashesBeforeItsAction) {
  const std::vector<unsigned> flash = {500, 0, 400, 0};
  struct Case {
    const char* name;
    Point at;
    bool entry;  // else a change of directory
  };
  const Case cases[] = {
      {"I", SCENE_BUTTON, true},  {"O", OUTPUT_BUTTON, true}, {"X", WIDTH_BUTTON, true},
      {"Y", HEIGHT_BUTTON, true}, {"\\", ROOT_BUTTON, false}, {"..", PARENT_BUTTON, false},
  };
  entry_keyboard = lmd::getvect(0x09);
  lmd::setvect(0x09, note_tones_then_key);
  for (const Case& c : cases) {
    machine().speaker().clear_log();
    heard_at_key.clear();
    click_at(c.at);
    EXPECT_EQ(tones_heard(), flash) << c.name;
    if (c.entry) {
      EXPECT_EQ(heard_at_key, flash) << c.name << ": flashed before the entry took a key";
    }
  }
  lmd::setvect(0x09, entry_keyboard);
  EXPECT_EQ(path_shown(), "C:\\");
}

TEST_F(EventLoopTest, KeysWithoutABindingDoNothing) {
  std::vector<uint8_t> before = pixels_of(vga(), {0, 0, 639, 479});
  for (uint16_t code : {uint16_t{'a'}, uint16_t{'E'}, uint16_t{'0'}, uint16_t{' '}, uint16_t{9},
                        uint16_t{0}, lmd::KEY_F1, lmd::KEY_F8, lmd::KEY_INSERT})
    press_key(code);
  EXPECT_EQ(pixels_of(vga(), {0, 0, 639, 479}), before);
}

TEST_F(EventLoopTest, AnUnwritableOptionFileShowsANoticeAndTheShellGoesOn) {
  fs::create_directory(drive.option_file());
  click_at(AA_HIGH);
  lmd::RenderSettings chosen = lmd::render_settings;
  std::vector<uint8_t> before = pixels_of(vga(), {0, 0, 639, 479});
  struct Case {
    const char* name;
    void (*action)();
  };
  for (Case c : {Case{"render", lmd::do_render}, Case{"preview", lmd::do_preview}}) {
    machine().speaker().clear_log();
    key("Space");  // closes the notice
    testing::internal::CaptureStderr();
    c.action();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("lmd: cannot write LMD.CFG: ", 0), 0u) << c.name << ": " << said;
    EXPECT_TRUE(drain().empty()) << c.name << ": the notice took the key";
    EXPECT_EQ(std::memcmp(&lmd::render_settings, &chosen, sizeof chosen), 0) << c.name;
    EXPECT_EQ(pixels_of(vga(), {0, 0, 639, 479}), before) << c.name << ": the screen is back";
    EXPECT_FALSE(machine().speaker().log().empty()) << c.name << ": the button flashed first";
  }
}

// The A: floppy is not ready until the test's keyboard hook makes its directory, the first
// time a key arrives while the dialog waits.
fs::path floppy_to_make;
std::vector<uint8_t> dialog_seen;
lmd::InterruptHandler shell_keyboard = nullptr;
void insert_disk_then_key() {
  if (!floppy_to_make.empty()) {
    dialog_seen = pixels_of(pc::machine().vga(), {155, 155, 484, 200});
    fs::create_directories(floppy_to_make);
    floppy_to_make.clear();
  }
  shell_keyboard();
}

class DriveChangeTest : public EventLoopTest {
 protected:
  pc::MachineConfig config() const override {
    pc::MachineConfig config = EventLoopTest::config();
    config.drives.mappings = {
        {'A', floppy().string()}, {'C', drive.root().string()}, {'D', other.work().string()}};
    config.script = pc::parse_input_script(script()).steps;
    return config;
  }
  virtual std::string script() const { return ""; }
  fs::path floppy() const {
    return drive.root().parent_path() / (drive.root().filename().string() + "_A");
  }
  void TearDown() override {
    EventLoopTest::TearDown();
    fs::remove_all(floppy());
  }
  // Drive entries of the group, 1-based.
  static Point drive_entry(int n) { return {static_cast<int16_t>(289 + 26 * (n - 1)), 145}; }

  lmd_test::TempDrive other{"shell_d"};
};

TEST_F(DriveChangeTest, OneFloppyHidesBAndTheSecondEntrySelectsTheThirdDrive) {
  ASSERT_NE(lmd::drive_group, nullptr);
  ASSERT_EQ(lmd::drive_group->option_count, 3);
  const char* labels[] = {"A:", "C:", "D:"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lmd::drive_group->option_buttons[i]->label, labels[i]);
  click_at(drive_entry(3));
  EXPECT_EQ(lmd::getdisk(), 3);
  EXPECT_EQ(path_shown(), "D:\\");
  EXPECT_EQ(lmd::dir_count, 0) << "an empty root lists nothing";
  press_key(lmd::KEY_ENTER);
  click(ROW_X, row_y(0), 1);
  EXPECT_EQ(path_shown(), "D:\\");
  click_at(drive_entry(2));
  EXPECT_EQ(lmd::getdisk(), 2);
  EXPECT_EQ(path_shown(), "C:\\WORK") << "C: keeps its current directory";
}

class NotReadyDriveTest : public DriveChangeTest {
 protected:
  std::string script() const override { return "key Esc\nkey Enter\nkey e\nkey a\n"; }
};

TEST_F(NotReadyDriveTest, GiveUpThenAgainAfterTheDiskIsIn) {
  shell_keyboard = lmd::getvect(0x09);
  lmd::setvect(0x09, insert_disk_then_key);
  // Below the drive group, whose clicked entry shows selected before the dialog opens.
  std::vector<uint8_t> before = pixels_of(vga(), {150, 166, 489, 250});
  // Esc and Enter do nothing in the dialog; e gives up.
  click_at(drive_entry(1));
  EXPECT_EQ(lmd::getdisk(), 2);
  EXPECT_EQ(path_shown(), "C:\\WORK");
  EXPECT_EQ(pixels_of(vga(), {150, 166, 489, 250}), before)
      << "the screen under the dialog is back";

  // The next key comes with the disk in: a tries again and the drive is entered.
  floppy_to_make = floppy();
  click_at(drive_entry(1));
  lmd::setvect(0x09, shell_keyboard);
  EXPECT_EQ(lmd::getdisk(), 0);
  EXPECT_EQ(path_shown(), "A:\\");

  // What the dialog showed: its message on red in the look of a sunken text field.
  lmd::TextField message(nullptr, 155, 155, 484, 200, 1, lmd::RED, lmd::YELLOW);
  message.show_text("Error: drive not ready on drive A:");
  EXPECT_EQ(pixels_of(vga(), {155, 155, 484, 200}), dialog_seen);
}

// The user closes the window at the moment a key arrives in the dialog or the notice.
void close_on_key() { pc::machine().close_requested(); }
// Checked at process exit: the run ended as Esc ends it.
void check_quit_as_esc() {
  char cwd[80] = "";
  bool ok = lmd::input_queue == nullptr && !pc::machine().in_graphics() &&
            lmd::getcwd(cwd, sizeof cwd) && std::strcmp(cwd, "C:\\WORK") == 0;
  if (!ok) std::_Exit(95);
}

class WindowCloseTest : public DriveChangeTest {
 protected:
  std::string script() const override { return "key a\n"; }
};
using WindowCloseDeathTest = WindowCloseTest;

TEST_F(WindowCloseDeathTest, ClosingTheWindowInTheDiskDialogOrTheNoticeQuits) {
  fs::create_directory(drive.work() / "OLD" / "LMD.CFG");
  // A click on the A: that is not ready opens the dialog; F10 with no file to write the notice.
  for (bool notice : {false, true}) {
    EXPECT_EXIT(
        {
          std::atexit(check_quit_as_esc);
          if (lmd::chdir("OLD") != 0) std::_Exit(93);
          lmd::setvect(0x09, close_on_key);
          if (notice)
            press_key(lmd::KEY_F10);
          else
            click_at(drive_entry(1));
          std::_Exit(94);  // neither may return
        },
        testing::ExitedWithCode(0), "")
        << (notice ? "notice" : "disk error dialog");
  }
}

// What the speaker sounded by the time the process ends, checked after exit_shell.
bool expect_flash = false;
void check_flash_sounds() {
  std::vector<unsigned> heard;
  for (const pc::Tone& tone : pc::machine().speaker().log()) heard.push_back(tone.hz);
  const std::vector<unsigned> flash = {500, 0, 400, 0};
  if (heard != (expect_flash ? flash : std::vector<unsigned>{})) std::_Exit(97);
}

using EventLoopDeathTest = EventLoopTest;

TEST_F(EventLoopDeathTest, RenderAndPreviewFlashTheirButtonFirstAndQuitDoesNot) {
  struct Case {
    const char* name;
    const char* key;  // or null: a click at `at`
    bool alt;
    Point at;
    int exit_code;
  };
  const Case cases[] = {
      {"Esc", "Esc", false, {}, 0},
      {"Alt-E", "e", true, {}, 0},
      {"exit button", nullptr, false, EXIT_BUTTON, 0},
      {"F10", "F10", false, {}, 1},
      {"Alt-R", "r", true, {}, 1},
      {"render button", nullptr, false, RENDER_BUTTON, 1},
      {"F9", "F9", false, {}, 2},
      {"Alt-P", "p", true, {}, 2},
      {"preview button", nullptr, false, {554, 359}, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          expect_flash = c.exit_code != 0;
          std::atexit(check_flash_sounds);
          machine().speaker().clear_log();
          if (!c.key) click_at(c.at);
          if (c.alt) machine().scan_code(pc::make::ALT);
          if (c.key) key(c.key);
          if (c.alt) machine().scan_code(pc::make::ALT | pc::make::RELEASE);
          lmd::run_event_loop();
        },
        testing::ExitedWithCode(c.exit_code), "")
        << c.name;
  }
}

}  // namespace
