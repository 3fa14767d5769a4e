// Render and preview of a scene picked from the list after the user browsed away: LMD.CFG
// goes into the scene's directory, which stays current, so the scene picked is the one
// rendered; a name typed into the scene field means the directory the shell stands in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/app/option_file.h"
#include "tests/support/shell_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* CHESS_LINE =
    " +iCHESS.POV +oCHESS.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x";
constexpr int16_t ROW_X = 100;
constexpr int16_t row_y(int row) { return static_cast<int16_t>(55 + 15 * row); }
constexpr int16_t SCENE_BUTTON_X = 290, SCENE_BUTTON_Y = 78;

// Where DOS stands when the process ends, checked after exit_shell: exit code 98 if not.
int expected_drive = 0;
std::string expected_directory;
void check_place_at_exit() {
  char cwd[80] = "";
  if (lmd::getdisk() != expected_drive || !lmd::getcwd(cwd, sizeof cwd) ||
      expected_directory != cwd)
    std::_Exit(98);
}

class ScenePlaceTest : public lmd_test::ShellTest {
 protected:
  std::vector<std::string> tree() const override {
    return {"WORK/CHESS.POV", "WORK/SUB/KNIGHT.POV", "OTHER/CHESS.POV"};
  }
  pc::MachineConfig config() const override {
    pc::MachineConfig config = ShellTest::config();
    config.drives.mappings.push_back({'D', d_drive.root().string()});
    return config;
  }

  // Picks `name` from the list as a user does: the cursor onto its row, then a double click.
  void pick(const char* name) {
    int row = -1;
    for (int16_t i = 0; i < lmd::dir_count; ++i)
      if (std::strcmp(lmd::dir_entries[i], name) == 0) row = i;
    ASSERT_GE(row, 0) << name << " is not listed";
    ASSERT_LT(row, 12) << "the test clicks visible rows only";
    click(ROW_X, row_y(row));
    click(ROW_X, row_y(row), 1);
    ASSERT_STREQ(lmd::render_settings.scene_name, name);
  }
  void type_scene_name(const char* name) {
    type(name);
    key("Enter");
    click(SCENE_BUTTON_X, SCENE_BUTTON_Y);
    ASSERT_STREQ(lmd::render_settings.scene_name, name);
  }
  fs::path option_file(const char* directory) const {
    return drive.root() / directory / lmd::OPTION_FILE_NAME;
  }

  lmd_test::TempDrive d_drive{"scene_place_d"};
};

using ScenePlaceDeathTest = ScenePlaceTest;

TEST_F(ScenePlaceDeathTest, TheOptionFileGoesWhereThePickedSceneLies) {
  struct Case {
    const char* name;
    void (*browse)();  // after the pick
    void (*end)();     // render or preview
    int exit_code;
  };
  const Case cases[] = {
      {"render after browsing to a namesake", [] { lmd::change_directory("\\OTHER"); },
       lmd::do_render, 1},
      {"preview after browsing to a namesake", [] { lmd::change_directory("\\OTHER"); },
       lmd::do_preview, 2},
      {"render after changing the drive",
       [] {
         lmd::setdisk(3);
         lmd::change_directory("");
       },
       lmd::do_render, 1},
      {"render after browsing away and back",
       [] {
         lmd::change_directory("\\");
         lmd::change_directory("WORK");
       },
       lmd::do_render, 1},
  };
  for (const Case& c : cases) {
    fs::remove(option_file("WORK"));
    fs::remove(d_drive.root() / lmd::OPTION_FILE_NAME);
    EXPECT_EXIT(
        {
          pick("CHESS.POV");
          c.browse();
          expected_drive = 2;
          expected_directory = "C:\\WORK";
          std::atexit(check_place_at_exit);
          c.end();
        },
        testing::ExitedWithCode(c.exit_code), "")
        << c.name;
    EXPECT_EQ(lmd_test::read_bytes(option_file("WORK")), CHESS_LINE) << c.name;
    EXPECT_FALSE(fs::exists(option_file("OTHER"))) << c.name;
    EXPECT_FALSE(fs::exists(d_drive.root() / lmd::OPTION_FILE_NAME)) << c.name;
  }
}

TEST_F(ScenePlaceDeathTest, ATypedSceneNameMeansTheCurrentDirectory) {
  EXPECT_EXIT(
      {
        pick("CHESS.POV");
        lmd::change_directory("\\OTHER");
        type_scene_name("CHESS.POV");
        expected_drive = 2;
        expected_directory = "C:\\OTHER";
        std::atexit(check_place_at_exit);
        lmd::do_render();
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(lmd_test::read_bytes(option_file("OTHER")), CHESS_LINE);
  EXPECT_FALSE(fs::exists(option_file("WORK")));
}

TEST_F(ScenePlaceDeathTest, APickInTheDirectoryOfATypedNameIsRenderedThere) {
  EXPECT_EXIT(
      {
        type_scene_name("CHESS.POV");
        lmd::change_directory("SUB");
        pick("KNIGHT.POV");
        lmd::change_directory("\\OTHER");
        expected_drive = 2;
        expected_directory = "C:\\WORK\\SUB";
        std::atexit(check_place_at_exit);
        lmd::do_render();
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(lmd_test::read_bytes(option_file("WORK/SUB")),
            " +iKNIGHT.POV +oKNIGHT.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x");
  EXPECT_FALSE(fs::exists(option_file("OTHER")));
}

// The directory of the picked scene is gone by the time of the render: nothing is written
// anywhere, a notice says why, and the shell stays where the user browsed.
TEST_F(ScenePlaceTest, AGoneSceneDirectoryRendersNothingAndTheShellStays) {
  lmd::change_directory("SUB");
  pick("KNIGHT.POV");
  lmd::change_directory("\\OTHER");
  fs::remove_all(drive.root() / "WORK" / "SUB");
  for (void (*action)() : {lmd::do_render, lmd::do_preview}) {
    key("Space");  // closes the notice
    testing::internal::CaptureStderr();
    action();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("C:\\WORK\\SUB"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(drain().empty()) << "the notice took the key";
    char cwd[80] = "";
    EXPECT_STREQ(lmd::getcwd(cwd, sizeof cwd), "C:\\OTHER");
    EXPECT_FALSE(fs::exists(option_file("OTHER")));
  }
}

// LMD.CFG cannot be written beside the picked scene: the shell says so and goes back to
// where the user browsed, with the list that shows it.
TEST_F(ScenePlaceTest, AFailedWriteBesideTheSceneReturnsToWhereTheUserBrowsed) {
  pick("CHESS.POV");
  lmd::change_directory("\\OTHER");
  fs::create_directory(option_file("WORK"));
  key("Space");
  testing::internal::CaptureStderr();
  lmd::do_render();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("lmd: cannot write LMD.CFG: ", 0), 0u) << said;
  char cwd[80] = "";
  EXPECT_STREQ(lmd::getcwd(cwd, sizeof cwd), "C:\\OTHER");
  EXPECT_EQ(lmd::getdisk(), 2);
  EXPECT_FALSE(fs::exists(option_file("OTHER")));
}

}  // namespace
