#pragma once
// The built lmdbat run as a child over a temporary drive C: with LUMIDESK, POVRAY and
// SCENES, stub programs written as shell scripts, and the start batch as setup writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/start_bat.h"
#include "tests/support/temp_drive.h"

namespace lmd_test {

namespace fs = std::filesystem;

constexpr const char* DEFAULT_LINE = " +i*.POV +o*.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x";

inline size_t lines_in(const std::string& text) {
  return std::count(text.begin(), text.end(), '\n');
}

struct BatchRun {
  ChildOutcome outcome;
  std::string output;
};

inline std::ostream& operator<<(std::ostream& out, const BatchRun& run) {
  return out << run.outcome << "\nstdout: " << run.output;
}

// C: is a temporary directory with LUMIDESK, POVRAY and SCENES; lmdbat runs with the host
// working directory at C:\ and its temporary files in C:\TMP.
class BatchProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"LUMIDESK", "POVRAY", "SCENES", "TMP"})
      fs::create_directories(drive.root() / dir);
    // POV-Ray's stand-in notes where it ran and with what.
    stub("POVRAY/povray", "echo \"povray $* in $(pwd)\" >> " + log_path().string() + "\n");
  }
  fs::path log_path() const { return drive.root() / "log.txt"; }
  std::string log() const { return read_bytes(log_path()); }
  std::string host(const char* relative) const { return (drive.root() / relative).string(); }

  void stub(const std::string& relative, const std::string& body) {
    std::ofstream(drive.root() / relative) << "#!/bin/sh\n" << body;
    fs::permissions(drive.root() / relative, fs::perms::owner_all);
  }

  ChildOptions options(const std::vector<std::string>& args,
                       const std::vector<std::string>& variables) {
    ChildOptions options;
    options.argv = {built_program("lmdbat")};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    // D: holds the built programs, so that a link to one stays on the DOS drives.
    options.variables = {"LMD_DRIVES=C=" + drive.root().string() + ";D=" + LMD_BINARY_DIR,
                         "TMPDIR=" + (drive.root() / "TMP").string()};
    options.variables.insert(options.variables.end(), variables.begin(), variables.end());
    options.directory = drive.root();
    options.output = drive.root() / "stdout.txt";
    options.errors = drive.root() / "stderr.txt";
    return options;
  }

  BatchRun run(const std::string& batch, const std::vector<std::string>& variables = {}) {
    std::ofstream(drive.root() / "START.BAT", std::ios::binary) << batch;
    ChildProcess child(options({"START.BAT"}, variables));
    BatchRun result{child.wait(std::chrono::seconds(60)), ""};
    result.output = read_bytes(drive.root() / "stdout.txt");
    return result;
  }

  bool temporary_files_left() const { return !fs::is_empty(drive.root() / "TMP"); }

  TempDrive drive{"batch"};
};

}  // namespace lmd_test
