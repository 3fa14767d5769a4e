#pragma once
// What the end-to-end tests of spread renders share: a drive with a scene of our own (an
// include beside it), the built adapter run on it (LMD_SPREAD=always unless a test sets
// another), a plain render of the same scene by POV-Ray itself, and pixel for pixel
// comparison.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adapter/spread/tga_image.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"

namespace lmd_test {

namespace fs = std::filesystem;

inline constexpr const char* EXAMPLE_SCENE = "/usr/share/povray-3.7/scenes/advanced/chess2.pov";

// A scene of our own whose parts are in a file of its own directory, which must travel
// to every host.
inline constexpr const char* OWN_SCENE =
    "#version 3.7;\n"
    "global_settings { assumed_gamma 1 }\n"
    "#include \"colors.inc\"\n"
    "#include \"PARTS.INC\"\n"
    "camera { location <0, 2, -4> look_at <0, 0.5, 0> }\n"
    "light_source { <3, 5, -4> color White }\n"
    "object { Parts }\n";
inline constexpr const char* OWN_PARTS =
    "#declare Parts = union {\n"
    "  plane { y, 0 pigment { checker Black White } }\n"
    "  sphere { <0, 1, 0>, 1 pigment { color rgb <0.9, 0.2, 0.1> } finish { phong 1 } }\n"
    "  box { <-2, 0, 1>, <-1, 1.5, 2> pigment { color rgb <0.1, 0.4, 0.9> } }\n"
    "}\n";

class SpreadRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"/usr/bin/povray", "/usr/bin/parallel", "/usr/bin/rsync"})
      if (!fs::exists(program)) GTEST_SKIP() << program << " is not installed";
    fs::create_directories(tmp());
    fs::create_directories(home());
  }

  fs::path tmp() const { return drive.root() / "tmp"; }
  fs::path home() const { return drive.root() / "home"; }

  void write_own_scene(const std::string& name) {
    std::ofstream(work / name) << OWN_SCENE;
    std::ofstream(work / "PARTS.INC") << OWN_PARTS;
  }

  lmd_test::ChildOutcome render(const std::string& option_file, const std::string& hosts) {
    std::ofstream(work / "LMD.CFG") << option_file;
    lmd_test::ChildOptions options;
    options.argv = {lmd_test::built_program("adapter/povray"), "lmd.cfg"};
    options.variables = {"LMD_POVRAY=/usr/bin/povray", "TMPDIR=" + tmpdir,
                         "HOME=" + home().string(), "LMD_SPREAD=" + spread_setting};
    options.variables.insert(options.variables.end(), variables.begin(), variables.end());
    if (!hosts.empty()) options.variables.push_back("LMD_RENDER_HOSTS=" + hosts);
    options.directory = work;
    options.errors = drive.root() / "stderr.txt";
    lmd_test::ChildProcess adapter(options);
    return adapter.wait(std::chrono::seconds(100));
  }

  // The same scene rendered once, plainly, by POV-Ray itself.
  adapter::Picture single_render(const std::string& scene, int width, int height) {
    return povray_picture(
        {"+i" + scene, "+w" + std::to_string(width), "+h" + std::to_string(height), "-a", "+q9"});
  }

  // POV-Ray itself run here with `switches`, the picture written as TGA.
  adapter::Picture povray_picture(std::vector<std::string> switches) {
    lmd_test::ChildOptions options;
    options.argv = {"/usr/bin/povray"};
    options.argv.insert(options.argv.end(), switches.begin(), switches.end());
    for (const char* word : {"+ft", "-d", "-p", "-v"}) options.argv.push_back(word);
    options.argv.push_back("+o" + (drive.root() / "single.tga").string());
    options.directory = work;
    options.errors = drive.root() / "single.txt";
    lmd_test::ChildProcess povray(options);
    lmd_test::ChildOutcome outcome = povray.wait(std::chrono::seconds(60));
    EXPECT_TRUE(outcome.exited(0)) << outcome;
    return picture(drive.root() / "single.tga");
  }

  static adapter::Picture picture(const fs::path& path) {
    adapter::Picture result;
    std::string error;
    EXPECT_TRUE(adapter::parse_tga(read_bytes(path), result, error)) << path << ": " << error;
    return result;
  }

  // No file the adapter or GNU parallel made is left in the temporary directory.
  void expect_nothing_left() {
    for (const fs::directory_entry& entry : fs::directory_iterator(tmp()))
      ADD_FAILURE() << entry.path() << " was left behind";
  }

  void expect_nothing_ran(const std::string& mark) {
    for (const fs::path& directory : {home(), fs::path("/root"), drive.work()})
      for (const char* n : {"1", "2", "3"}) {
        std::error_code ignored;
        EXPECT_FALSE(fs::exists(directory / (mark + n), ignored))
            << "a shell ran part of the scene's name in " << directory;
      }
  }

  lmd_test::TempDrive drive{"spread"};
  std::vector<std::string> variables;     // more for the adapter's environment
  std::string spread_setting = "always";  // LMD_SPREAD for the adapter
  fs::path work = drive.work();           // where the scene is and the adapter runs
  std::string tmpdir = tmp().string();    // TMPDIR as the adapter is given it
};

// Pixel for pixel; on a difference, where the first one is.
inline void expect_same_pixels(const adapter::Picture& got, const adapter::Picture& single) {
  ASSERT_EQ(got.width, single.width);
  ASSERT_EQ(got.height, single.height);
  ASSERT_EQ(got.bytes_per_pixel, single.bytes_per_pixel);
  if (got.pixels == single.pixels) return;
  for (size_t at = 0; at < got.pixels.size(); ++at)
    if (got.pixels[at] != single.pixels[at]) {
      size_t pixel = at / size_t(got.bytes_per_pixel);
      ADD_FAILURE() << "first difference at row " << pixel / size_t(got.width) + 1 << ", column "
                    << pixel % size_t(got.width) + 1;
      return;
    }
}

}  // namespace lmd_test
