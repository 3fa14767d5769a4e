// The POV-Ray adapter with the host's real POV-Ray 3.7: renders that must render again (a
// new size, an edited scene), an interrupted render that continues, names that 3.7 cannot
// take on its command line, and a killed adapter that takes POV-Ray with it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

constexpr const char* POVRAY = "/usr/bin/povray";

// A red sphere, its colour and the file it includes given.
std::string sphere_scene(const std::string& colour, const std::string& include = "") {
  std::string text =
      "#version 3.7;\nglobal_settings { assumed_gamma 1 }\n"
      "camera { location <0, 1, -3> look_at <0, 0, 0> }\n"
      "light_source { <2, 4, -3> color rgb 1 }\n";
  if (!include.empty()) text += "#include \"" + include + "\"\n";
  return text + "sphere { 0, 1 pigment { color rgb " + colour + " } }\n";
}

int little_endian(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// The width and height of a TGA file, or 0 x 0 when it is none.
std::pair<int, int> tga_size(const fs::path& path) {
  std::string bytes = read_bytes(path);
  if (bytes.size() < 18) return {0, 0};
  return {little_endian(bytes, 12), little_endian(bytes, 14)};
}

std::set<std::string> entries(const fs::path& directory) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

// The pids of the processes whose parent is `parent`, from the process table.
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> children;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    std::string stat = read_bytes(entry.path() / "stat");
    size_t paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 4 >= stat.size()) continue;
    if (stat[paren + 2] == 'Z') continue;
    if (std::stol(stat.substr(paren + 4)) == parent)
      children.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
  }
  return children;
}

// Whether process `pid` is in the process table and not yet dead (a zombie).
bool alive(pid_t pid) {
  std::string stat = read_bytes(fs::path("/proc") / std::to_string(pid) / "stat");
  size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

template <typename Condition>
bool within(std::chrono::seconds limit, Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class PovrayAdapterRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(POVRAY)) GTEST_SKIP() << "no " << POVRAY;
    fs::create_directories(temporary_);
  }

  lmd_test::ChildOptions adapter_options(const fs::path& directory) {
    lmd_test::ChildOptions options;
    options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
    options.variables = {std::string("LMD_POVRAY=") + POVRAY, "TMPDIR=" + temporary_.string()};
    options.directory = directory;
    options.errors = drive.root() / "stderr.txt";
    return options;
  }

  lmd_test::ChildOutcome render(const std::string& option_file_text) {
    return render_in(drive.work(), option_file_text);
  }

  lmd_test::ChildOutcome render_in(const fs::path& directory, const std::string& option_file_text) {
    std::ofstream(directory / "LMD.CFG", std::ios::binary) << option_file_text;
    return lmd_test::ChildProcess(adapter_options(directory)).wait(std::chrono::seconds(120));
  }

  lmd_test::TempDrive drive{"render"};
  fs::path temporary_ = drive.root() / "tmp";
};

TEST_F(PovrayAdapterRenderTest, ASecondRenderRendersAgain) {
  const fs::path picture = drive.work() / "CHESS.TGA";
  std::ofstream(drive.work() / "CHESS.POV") << sphere_scene("<1, 0, 0>");
  const std::string options = " +iCHESS.POV +oCHESS.TGA -a +q9 +ft -v -d +b30 +c -p +x";
  lmd_test::ChildOutcome outcome = render(options + " +w32 +h24");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_EQ(tga_size(picture), std::make_pair(32, 24));
  EXPECT_EQ(outcome.error_output.find("user configuration file"), std::string::npos) << outcome;

  outcome = render(options + " +w48 +h36");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_EQ(tga_size(picture), std::make_pair(48, 36)) << outcome;
  EXPECT_NE(outcome.error_output.find("+c dropped"), std::string::npos) << outcome;

  std::string red = read_bytes(picture);
  std::ofstream(drive.work() / "CHESS.POV") << sphere_scene("<0, 0, 1>");
  outcome = render(options + " +w48 +h36");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_TRUE(read_bytes(picture) != red) << "the edited scene was not rendered";
  EXPECT_EQ(entries(drive.work()), (std::set<std::string>{"CHESS.POV", "CHESS.TGA", "LMD.CFG"}));
  EXPECT_TRUE(fs::is_empty(temporary_));
}

// Big enough to take some seconds: interrupted once 3.7 has saved rendered blocks.
constexpr const char* BIG_RENDER = " +iBIG.POV +oBIG.TGA +a0.0 +am2 +r3 +q9 +ft -v -d +c -p";

class PovrayAdapterInterruptTest : public PovrayAdapterRenderTest {
 protected:
  void SetUp() override {
    PovrayAdapterRenderTest::SetUp();
    if (IsSkipped()) return;
    std::ofstream(drive.work() / "BIG.POV") << sphere_scene("<1, 0, 0>");
    std::ofstream(drive.work() / "LMD.CFG") << BIG_RENDER << " +w1600 +h1200";
    lmd_test::ChildProcess adapter(adapter_options(drive.work()));
    ASSERT_TRUE(within(std::chrono::seconds(60), [&] {
      std::error_code error;
      return fs::file_size(state_, error) > 4096 && !error;
    })) << "no render state";
    ASSERT_EQ(kill(adapter.pid(), SIGINT), 0);
    lmd_test::ChildOutcome outcome = adapter.wait(std::chrono::seconds(60));
    ASSERT_TRUE(outcome.exited(2)) << outcome;
    ASSERT_TRUE(fs::exists(state_));
    ASSERT_FALSE(fs::exists(drive.work() / "BIG.TGA"));
  }

  const fs::path state_ = drive.work() / "BIG.TGA.pov-state";
};

TEST_F(PovrayAdapterInterruptTest, TheSameSettingsContinueIt) {
  lmd_test::ChildOutcome outcome = render(std::string(BIG_RENDER) + " +w1600 +h1200");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find("continuing the interrupted render"), std::string::npos)
      << outcome;
  EXPECT_NE(outcome.error_output.find("Continued trace"), std::string::npos) << outcome;
  EXPECT_EQ(tga_size(drive.work() / "BIG.TGA"), std::make_pair(1600, 1200));
  EXPECT_EQ(entries(drive.work()), (std::set<std::string>{"BIG.POV", "BIG.TGA", "LMD.CFG"}));
}

// 3.7 aborts on a state of another size.
TEST_F(PovrayAdapterInterruptTest, OtherSettingsRenderAfresh) {
  lmd_test::ChildOutcome outcome = render(std::string(BIG_RENDER) + " +w32 +h24");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_NE(outcome.error_output.find("rendered afresh"), std::string::npos) << outcome;
  EXPECT_EQ(tga_size(drive.work() / "BIG.TGA"), std::make_pair(32, 24));
  EXPECT_EQ(entries(drive.work()), (std::set<std::string>{"BIG.POV", "BIG.TGA", "LMD.CFG"}));
}

// Each name holds what 3.7 cannot take on its command line, as the scene's name and as the
// name of the directory it is in; the scene includes a file beside it.
TEST_F(PovrayAdapterRenderTest, NamesPovRayCannotTakeRenderLikeAnyOther) {
  const std::vector<std::string> awkward = {";", "#", "=", "[", "'", "\"", "\xc3\x9c", "?", "*"};
  for (const std::string& mark : awkward) {
    for (bool in_directory : {false, true}) {
      const std::string scene = in_directory ? "SCENE" : "a" + mark + "b";
      const fs::path directory =
          in_directory ? drive.work() / ("d" + mark + "r") : drive.work() / "plain";
      fs::create_directories(directory);
      std::ofstream(directory / (scene + ".POV")) << sphere_scene("<0, 1, 0>", "PART.INC");
      std::ofstream(directory / "PART.INC") << "sphere { <1, 1, 0>, 0.2 pigment { rgb 1 } }\n";
      lmd_test::ChildOutcome outcome =
          render_in(directory, " +i" + scene + ".POV +o*.TGA +w32 +h24 -a +ft -v -d +c -p");
      EXPECT_TRUE(outcome.exited(0)) << mark << ": " << outcome;
      EXPECT_EQ(tga_size(directory / (scene + ".TGA")), std::make_pair(32, 24))
          << mark << ": " << outcome;
      EXPECT_EQ(entries(directory),
                (std::set<std::string>{scene + ".POV", scene + ".TGA", "PART.INC", "LMD.CFG"}))
          << mark;
      EXPECT_TRUE(fs::is_empty(temporary_)) << mark;
      fs::remove_all(directory);
    }
  }
}

TEST_F(PovrayAdapterRenderTest, AKilledAdapterLeavesNoPovRayAndNoPictureUnderAnotherName) {
  std::ofstream(drive.work() / "BIG.POV") << sphere_scene("<1, 0, 0>");
  std::ofstream(drive.work() / "LMD.CFG")
      << " +iBIG.POV +oBIG.TGA +w4000 +h3000 +a0.0 +am2 +r3 +q9 +ft -v -d -c -p";
  lmd_test::ChildProcess adapter(adapter_options(drive.work()));
  std::vector<pid_t> povray;
  ASSERT_TRUE(within(std::chrono::seconds(30), [&] {
    povray = children_of(adapter.pid());
    return !povray.empty();
  }));
  adapter.kill_now();
  ASSERT_EQ(povray.size(), 1u);
  EXPECT_TRUE(within(std::chrono::seconds(60), [&] { return !alive(povray[0]); }))
      << "POV-Ray " << povray[0] << " outlived the adapter";
  for (const std::string& name : entries(drive.work()))
    EXPECT_TRUE(name == "BIG.POV" || name == "LMD.CFG" || name == "BIG.TGA.pov-state") << name;
}

}  // namespace
