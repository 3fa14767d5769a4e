// The POV-Ray adapter with the host's real POV-Ray 3.7: renders that must render again (a
// new size, an edited scene), an interrupted render that continues, names that 3.7 cannot
// take on its command line, and a killed adapter that takes POV-Ray with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/small_tmpfs.h"
#include "tests/support/temp_drive.h"
#include "tests/support/x_server.h"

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

// The pixels of an uncompressed 24-bit TGA file that are clearly red.
size_t red_pixels(const fs::path& path) {
  std::string bytes = read_bytes(path);
  if (bytes.size() < 18) return 0;
  const size_t first = 18 + static_cast<unsigned char>(bytes[0]);
  const size_t end =
      std::min(bytes.size(), first + 3 * static_cast<size_t>(little_endian(bytes, 12)) *
                                         static_cast<size_t>(little_endian(bytes, 14)));
  size_t red = 0;
  for (size_t at = first; at + 3 <= end; at += 3) {
    const int b = static_cast<unsigned char>(bytes[at]),
              g = static_cast<unsigned char>(bytes[at + 1]),
              r = static_cast<unsigned char>(bytes[at + 2]);
    if (r > 128 && g < 40 && b < 40) ++red;
  }
  return red;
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
  EXPECT_EQ(outcome.error_output.find("+c"), std::string::npos)
      << "a word about +c with nothing to continue: " << outcome;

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
    interrupt(std::string(BIG_RENDER) + " +w1600 +h1200");
  }

  // A render of `options` interrupted by Ctrl-C once 3.7 has saved rendered blocks.
  void interrupt(const std::string& options) {
    std::ofstream(drive.work() / "LMD.CFG") << options;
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

// After the red scene's render was interrupted, a render that is not the same: it renders
// afresh, and none of the red render is in its picture.
struct OtherRender {
  std::string name;
  std::string file;  // written beside the scene before the render
  std::string text;
  std::string options;
  bool red;  // the new render itself is red
};

void PrintTo(const OtherRender& other, std::ostream* out) { *out << other.name; }

class PovrayAdapterOtherRenderTest : public PovrayAdapterInterruptTest,
                                     public ::testing::WithParamInterface<OtherRender> {};

TEST_P(PovrayAdapterOtherRenderTest, SlowNeverContinuesTheInterruptedOne) {
  const OtherRender& other = GetParam();
  std::ofstream(drive.work() / other.file) << other.text;
  lmd_test::ChildOutcome outcome = render(other.options + " +w1600 +h1200");
  ASSERT_TRUE(outcome.exited(0)) << outcome;
  EXPECT_EQ(outcome.error_output.find("continuing"), std::string::npos) << outcome;
  EXPECT_EQ(outcome.error_output.find("Continued trace......On"), std::string::npos) << outcome;
  EXPECT_NE(outcome.error_output.find("was of another scene or other settings: it is rendered "
                                      "afresh"),
            std::string::npos)
      << outcome;
  EXPECT_EQ(tga_size(drive.work() / "BIG.TGA"), std::make_pair(1600, 1200));
  if (!other.red) {
    EXPECT_EQ(red_pixels(drive.work() / "BIG.TGA"), 0u) << "a mixed picture";
  }
  EXPECT_FALSE(fs::exists(state_));
  EXPECT_FALSE(fs::exists(drive.work() / "BIG.TGA.pov-state.fingerprint"));
}

std::string with_words(std::string options, const std::string& old_words,
                       const std::string& new_words) {
  return options.replace(options.find(old_words), old_words.size(), new_words);
}

INSTANTIATE_TEST_SUITE_P(
    Renders, PovrayAdapterOtherRenderTest,
    ::testing::Values(
        OtherRender{"an_edited_scene", "BIG.POV", sphere_scene("<0, 1, 0>"), BIG_RENDER, false},
        OtherRender{"another_quality", "BIG.POV", sphere_scene("<1, 0, 0>"),
                    with_words(BIG_RENDER, "+q9", "+q8"), true},
        // Both scenes' pictures are named BIG.TGA.
        OtherRender{"another_scene_of_the_same_picture", "BIG.GREEN.POV", sphere_scene("<0, 1, 0>"),
                    with_words(BIG_RENDER, "+iBIG.POV +oBIG.TGA", "+iBIG.GREEN.POV +o*.TGA"),
                    false},
        OtherRender{"an_ini_beside_the_scene_since", "big.Ini", "; settings of BIG.POV\n",
                    BIG_RENDER, true}),
    [](const ::testing::TestParamInfo<OtherRender>& info) { return info.param.name; });

// Renders interrupted, a new one and then its continuation, leave the picture of the render
// before them as it was.
TEST_F(PovrayAdapterRenderTest, SlowAnInterruptedRenderKeepsTheLastPicture) {
  std::ofstream(drive.work() / "BIG.POV") << sphere_scene("<1, 0, 0>");
  ASSERT_TRUE(render(std::string(BIG_RENDER) + " +w32 +h24").exited(0));
  const std::string good = read_bytes(drive.work() / "BIG.TGA");
  std::ofstream(drive.work() / "LMD.CFG") << BIG_RENDER << " +w1600 +h1200";
  for (const char* render : {"new", "continued"}) {
    fs::remove(drive.root() / "stderr.txt");
    lmd_test::ChildProcess adapter(adapter_options(drive.work()));
    // Interrupted once POV-Ray renders, not before it has set out to take the interrupt.
    ASSERT_TRUE(within(std::chrono::seconds(60),
                       [&] {
                         std::error_code error;
                         return read_bytes(drive.root() / "stderr.txt").find("[Rendering...]") !=
                                    std::string::npos &&
                                fs::file_size(drive.work() / "BIG.TGA.pov-state", error) > 4096 &&
                                !error;
                       }))
        << render << ": no render state";
    EXPECT_EQ(read_bytes(drive.work() / "BIG.TGA"), good)
        << render << ": gone while the new one renders";
    ASSERT_EQ(kill(adapter.pid(), SIGINT), 0);
    lmd_test::ChildOutcome outcome = adapter.wait(std::chrono::seconds(60));
    ASSERT_TRUE(outcome.exited(2)) << outcome;
    EXPECT_EQ(read_bytes(drive.work() / "BIG.TGA"), good) << render;
  }
}

// On a disk too small for a 640x400 render's state, over the picture of a small render: the
// render fails, says why, and leaves the disk as it was; again the same. The picture stays.
TEST_F(PovrayAdapterRenderTest, SlowAFullDiskKeepsTheLastPictureAndSaysSo) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can mount a tmpfs";
  const fs::path disk = drive.root() / "disk";
  lmd_test::SmallTmpfs tmpfs(disk, 256);
  if (!tmpfs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << tmpfs.why();
  std::ofstream(disk / "CHESS.POV") << sphere_scene("<1, 0, 0>");
  const std::string options = " +iCHESS.POV +o*.TGA -a +q9 +ft -v -d +c -p";
  ASSERT_TRUE(render_in(disk, options + " +w32 +h24").exited(0));
  const std::string good = read_bytes(disk / "CHESS.TGA");
  fs::last_write_time(disk / "CHESS.TGA", fs::file_time_type::clock::now() - std::chrono::hours(1));
  const std::set<std::string> before = entries(disk);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    lmd_test::ChildOutcome outcome = render_in(disk, options + " +w640 +h400");
    EXPECT_FALSE(outcome.exited(0)) << outcome;
    EXPECT_NE(outcome.error_output.find("no space left on " + disk.string()), std::string::npos)
        << attempt << ": " << outcome;
    EXPECT_EQ(outcome.error_output.find("continuing"), std::string::npos) << outcome;
    EXPECT_EQ(read_bytes(disk / "CHESS.TGA"), good) << attempt;
    EXPECT_EQ(entries(disk), before) << attempt << ": what the render left is not removed";
  }
  const auto started = fs::file_time_type::clock::now();
  ASSERT_TRUE(render_in(disk, options + " +w64 +h48").exited(0));
  EXPECT_EQ(tga_size(disk / "CHESS.TGA"), std::make_pair(64, 48));
  EXPECT_GE(fs::last_write_time(disk / "CHESS.TGA"), started - std::chrono::minutes(1))
      << "the new picture bears an old time";
  EXPECT_EQ(entries(disk), before);
}

// Two sessions in one folder: a second render of a picture that another render has says whose
// it is and leaves it alone. Once that one is killed (SIGKILL), nothing blocks the next render,
// which continues it.
TEST_F(PovrayAdapterRenderTest, SlowTwoRendersOfOnePictureNeverShareIt) {
  std::ofstream(drive.work() / "BIG.POV") << sphere_scene("<1, 0, 0>");
  std::ofstream(drive.work() / "LMD.CFG") << BIG_RENDER << " +w1600 +h1200";
  lmd_test::ChildProcess first(adapter_options(drive.work()));
  std::vector<pid_t> povray;
  ASSERT_TRUE(within(std::chrono::seconds(60), [&] {
    std::error_code error;
    povray = children_of(first.pid());
    return !povray.empty() && fs::file_size(drive.work() / "BIG.TGA.pov-state", error) > 4096 &&
           !error;
  })) << "no render state";
  lmd_test::ChildOptions second_options = adapter_options(drive.work());
  second_options.errors = drive.root() / "second.txt";
  lmd_test::ChildOutcome second = lmd_test::ChildProcess(second_options).wait();
  EXPECT_TRUE(second.exited(1)) << second;
  EXPECT_NE(second.error_output.find("another render has BIG.TGA now: process " +
                                     std::to_string(first.pid()) + " of user "),
            std::string::npos)
      << second;
  EXPECT_EQ(std::count(second.error_output.begin(), second.error_output.end(), '\n'), 1) << second;
  EXPECT_TRUE(first.running()) << "the first render was disturbed";

  first.kill_now();
  ASSERT_TRUE(within(std::chrono::seconds(60), [&] { return !alive(povray.at(0)); }));
  lmd_test::ChildOutcome third = render(std::string(BIG_RENDER) + " +w1600 +h1200");
  ASSERT_TRUE(third.exited(0)) << third;
  EXPECT_NE(third.error_output.find("continuing the interrupted render of BIG.TGA"),
            std::string::npos)
      << third;
  EXPECT_EQ(tga_size(drive.work() / "BIG.TGA"), std::make_pair(1600, 1200));
  EXPECT_EQ(entries(drive.work()), (std::set<std::string>{"BIG.POV", "BIG.TGA", "LMD.CFG"}));
}

// A killed adapter leaves its directory of links in TMPDIR: the next render removes those of
// this user untouched for six hours, and nothing else of the same look.
TEST_F(PovrayAdapterRenderTest, ALinkDirectoryAKilledAdapterLeftIsRemovedByTheNext) {
  struct Case {
    const char* name;
    int hours_old;
    bool another_users;
    bool removed;
  };
  const Case cases[] = {
      {"lmd-povray-aB3dE9", 7, false, true},   // ours, stale
      {"lmd-povray-Zz09xy", 1, false, false},  // ours, a render may still run in it
      {"lmd-povray-aB3-E9", 7, false, false},  // not mkdtemp's name
      {"lmd-povray-qQ7wW7", 7, true, false},   // another user's
  };
  for (const Case& c : cases) {
    const fs::path path = temporary_ / c.name;
    fs::create_directories(path);
    fs::create_symlink(drive.work() / "BIG.TGA", path / "picture.tga");
    if (c.another_users && chown(path.c_str(), 65534, 65534) != 0) fs::remove_all(path);
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(c.hours_old));
  }
  std::ofstream(drive.work() / "BIG.POV") << sphere_scene("<1, 0, 0>");
  ASSERT_TRUE(render(std::string(BIG_RENDER) + " +w32 +h24").exited(0));
  for (const Case& c : cases) {
    if (c.another_users && geteuid() != 0) continue;
    EXPECT_EQ(!fs::exists(temporary_ / c.name), c.removed) << c.name;
  }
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
    EXPECT_TRUE(name == "BIG.POV" || name == "LMD.CFG" || name == "BIG.TGA.pov-state" ||
                name == "BIG.TGA.pov-state.fingerprint" || name == ".BIG.TGA.lmd-lock")
        << name;
}

// POV-Ray's own window under Xvfb, closed as a window manager closes a client that takes no
// close request (3.7 takes none at its pause): the client is killed (xdotool windowkill).
class PovrayAdapterWindowTest : public PovrayAdapterRenderTest {
 protected:
  void SetUp() override {
    PovrayAdapterRenderTest::SetUp();
    if (IsSkipped()) return;
    if (!lmd_test::on_path("Xvfb") || !lmd_test::on_path("xdotool"))
      GTEST_SKIP() << "no Xvfb or xdotool";
    x_ = std::make_unique<lmd_test::XServer>(drive.root(), "1024x768x24");
    ASSERT_FALSE(x_->display().empty()) << "Xvfb did not start";
    // A busy server may turn its first clients away; POV-Ray tries once.
    ASSERT_TRUE(x_->tool({"xdotool", "getdisplaygeometry"})) << "Xvfb takes no clients";
    std::ofstream(drive.work() / "BIG.POV") << sphere_scene("<1, 0, 0>");
  }

  // The adapter rendering `options` in POV-Ray's window, which is closed once `ready` holds;
  // the adapter's outcome. A busy server may turn POV-Ray away (it then renders without its
  // window, "Couldn't open X11 display"): that run is ended and the render tried again, for
  // up to 45 s; none when the server took POV-Ray in none of them.
  template <typename Condition>
  std::optional<lmd_test::ChildOutcome> close_window_when(const std::string& options,
                                                          Condition ready) {
    const fs::path errors = drive.root() / "stderr.txt";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const std::string& name : entries(drive.work()))
        if (name != "BIG.POV") fs::remove(drive.work() / name);
      fs::remove(errors);
      std::ofstream(drive.work() / "LMD.CFG") << options;
      lmd_test::ChildOptions child = adapter_options(drive.work());
      child.variables.push_back("DISPLAY=" + x_->display());
      lmd_test::ChildProcess adapter(child);
      bool turned_away = false;
      std::vector<pid_t> povray;
      const bool met = within(std::chrono::seconds(60), [&] {
        povray = children_of(adapter.pid());
        turned_away = read_bytes(errors).find("Couldn't open X11 display") != std::string::npos;
        return turned_away || ready();
      });
      if (turned_away) {
        adapter.kill_now();
        for (pid_t pid : povray) within(std::chrono::seconds(60), [&] { return !alive(pid); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        continue;
      }
      EXPECT_TRUE(met) << read_bytes(errors);
      std::optional<std::string> ids = x_->tool({"xdotool", "search", "--class", "povray"});
      EXPECT_TRUE(ids && !ids->empty()) << "no window of POV-Ray's";
      if (ids && !ids->empty()) {
        EXPECT_TRUE(x_->tool({"xdotool", "windowkill", ids->substr(0, ids->find('\n'))}));
      }
      return adapter.wait(std::chrono::seconds(60));
    }
    return std::nullopt;
  }

  std::unique_ptr<lmd_test::XServer> x_;
};

TEST_F(PovrayAdapterWindowTest, SlowClosedAtThePauseAfterAWholePictureIsASuccess) {
  std::optional<lmd_test::ChildOutcome> outcome =
      close_window_when(std::string(BIG_RENDER) + " +d +p +w160 +h120", [&] {
        return read_bytes(drive.root() / "stderr.txt").find("Press a key") != std::string::npos;
      });
  if (!outcome) GTEST_SKIP() << "Xvfb turned POV-Ray away for 45 s";
  EXPECT_TRUE(outcome->exited(0)) << *outcome;
  EXPECT_EQ(tga_size(drive.work() / "BIG.TGA"), std::make_pair(160, 120));
  EXPECT_EQ(entries(drive.work()), (std::set<std::string>{"BIG.POV", "BIG.TGA", "LMD.CFG"}))
      << "a state left of a finished render";
}

TEST_F(PovrayAdapterWindowTest, SlowClosedWhileItRendersIsToldAsSuch) {
  std::optional<lmd_test::ChildOutcome> outcome =
      close_window_when(std::string(BIG_RENDER) + " +d +p +w1600 +h1200", [&] {
        std::error_code error;
        return fs::file_size(drive.work() / "BIG.TGA.pov-state", error) > 4096 && !error;
      });
  if (!outcome) GTEST_SKIP() << "Xvfb turned POV-Ray away for 45 s";
  EXPECT_FALSE(outcome->exited(0)) << *outcome;
  EXPECT_NE(
      outcome->error_output.find("POV-Ray's window was closed before the picture was finished"),
      std::string::npos)
      << *outcome;
  EXPECT_FALSE(fs::exists(drive.work() / "BIG.TGA"));
  EXPECT_TRUE(fs::exists(drive.work() / "BIG.TGA.pov-state")) << "nothing left to continue";
}

}  // namespace
