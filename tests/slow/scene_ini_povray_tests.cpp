// The real POV-Ray 3.7 given a scene's INI: it takes every line the adapter takes or leaves
// out and fails on every line the adapter refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scene_ini_cases.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::line_cases;
using lmd_test::LineCase;
using lmd_test::Verdict;

// POV-Ray itself, given the same INI: it must render what the adapter takes or leaves out and
// fail on what the adapter refuses ("Problem with option setting").
TEST(SceneIniTest, SlowPovrayReadsEachLineAsTheAdapterDoes) {
  const char* povray = "/usr/bin/povray";
  if (!fs::exists(povray)) GTEST_SKIP() << "no " << povray;
  lmd_test::TempDrive drive("scene_ini");
  const fs::path work = drive.work();
  std::ofstream(work / "BALL.POV") << "#version 3.7;\nsphere { 0, 1 pigment { rgb 1 } }\n";
  std::ofstream(work / "other.ini") << "; nothing\n";
  // Eight at a time, each in a directory of its own: POV-Ray takes about half a second to
  // start.
  const std::vector<LineCase>& cases = line_cases();
  for (size_t first = 0; first < cases.size(); first += 8) {
    std::vector<std::unique_ptr<lmd_test::ChildProcess>> runs;
    const size_t end = std::min(cases.size(), first + 8);
    for (size_t i = first; i < end; ++i) {
      const fs::path directory = work / std::to_string(i);
      fs::create_directory(directory);
      fs::copy_file(work / "BALL.POV", directory / "BALL.POV");
      fs::copy_file(work / "other.ini", directory / "other.ini");
      std::ofstream(directory / "BALL.INI") << "Initial_Frame=1\n" << cases[i].line << "\n";
      lmd_test::ChildOptions options;
      options.argv = {povray, "BALL.INI", "+iBALL.POV", "+w8", "+h8", "-d", "-p", "-f"};
      options.directory = directory;
      options.variables = {"HOME=" + drive.root().string()};
      options.errors = directory / "stderr.txt";
      runs.push_back(std::make_unique<lmd_test::ChildProcess>(options));
    }
    for (size_t i = first; i < end; ++i) {
      SCOPED_TRACE(cases[i].line);
      lmd_test::ChildOutcome outcome = runs[i - first]->wait(std::chrono::seconds(60));
      const bool failed =
          outcome.error_output.find("Problem with option setting") != std::string::npos;
      EXPECT_EQ(failed, cases[i].verdict == Verdict::refused) << outcome;
    }
  }
}

}  // namespace
