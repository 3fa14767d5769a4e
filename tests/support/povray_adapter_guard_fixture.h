#pragma once
// The built adapter beside a scene with an include, an INI and an image map, and a stand-in
// POV-Ray that notes that it ran: for what the adapter refuses before POV-Ray starts. It
// runs inside a memory cgroup of the test's when one is given.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/memory_cgroup.h"
#include "tests/support/temp_drive.h"

namespace lmd_test {

namespace fs = std::filesystem;

constexpr const char* SCENE_TEXT =
    "#include \"PART.INC\"\n"
    "camera { location <0, 1, -3> look_at <0, 0, 0> }\n"
    "light_source { <2, 4, -3> color rgb 1 }\n"
    "sphere { 0, 1 pigment { image_map { tga \"MAP.TGA\" } } }\n";
constexpr const char* PART_TEXT = "#declare Part = 1;\n";
constexpr const char* INI_TEXT = "Antialias_Threshold=0.3\n";
constexpr const char* MAP_TEXT = "not really a picture\n";

class PovrayAdapterGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stub_ = drive.root() / "stub" / "povray";
    fs::create_directories(stub_.parent_path());
    std::ofstream(stub_) << "#!/bin/sh\n: > RAN\n";
    fs::permissions(stub_, fs::perms::owner_all);
    std::ofstream(drive.work() / "CHESS.POV") << SCENE_TEXT;
    std::ofstream(drive.work() / "PART.INC") << PART_TEXT;
    std::ofstream(drive.work() / "chess.ini") << INI_TEXT;
    std::ofstream(drive.work() / "MAP.TGA") << MAP_TEXT;
  }

  // The adapter's run, inside `cgroup` when one is given.
  ChildOptions adapter(const std::string& option_file_text, std::vector<std::string> variables = {},
                       const MemoryCgroup* cgroup = nullptr) {
    std::ofstream(drive.work() / "LMD.CFG", std::ios::binary) << option_file_text;
    ChildOptions options;
    options.argv = {built_program("adapter/povray"), "lmd.cfg"};
    if (cgroup) options.argv = cgroup->wrap(options.argv);
    variables.push_back("LMD_POVRAY=" + stub_.string());
    variables.push_back("TMPDIR=" + drive.root().string());
    options.variables = std::move(variables);
    options.directory = drive.work();
    options.errors = drive.root() / "stderr.txt";
    return options;
  }

  ChildOutcome run(const std::string& option_file_text, std::vector<std::string> variables = {},
                   const MemoryCgroup* cgroup = nullptr) {
    return ChildProcess(adapter(option_file_text, std::move(variables), cgroup))
        .wait(std::chrono::seconds(60));
  }

  bool povray_ran() const { return fs::exists(drive.work() / "RAN"); }

  // Every file the render reads holds what it held.
  void expect_inputs_untouched(const std::string& what) const {
    EXPECT_EQ(read_bytes(drive.work() / "CHESS.POV"), SCENE_TEXT) << what;
    EXPECT_EQ(read_bytes(drive.work() / "PART.INC"), PART_TEXT) << what;
    EXPECT_EQ(read_bytes(drive.work() / "chess.ini"), INI_TEXT) << what;
    EXPECT_EQ(read_bytes(drive.work() / "MAP.TGA"), MAP_TEXT) << what;
  }

  TempDrive drive{"guard"};
  fs::path stub_;
};

}  // namespace lmd_test
