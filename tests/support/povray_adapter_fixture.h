#pragma once
// The built adapter `povray` run as a child in a directory of its own, beside a stub
// POV-Ray that records the arguments it was given.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"

namespace lmd_test {

namespace fs = std::filesystem;

// A directory with a stub POV-Ray that writes its arguments one a line to ARGS, a name
// that is a link as the name it leads to, and ends with STUB_EXIT, or by STUB_SIGNAL.
class PovrayAdapterProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stub_ = drive.root() / "stub" / "povray";
    fs::create_directories(stub_.parent_path());
    std::ofstream(stub_) << "#!/bin/sh\n"
                            "for a in \"$@\"; do\n"
                            "  n=${a#??}; [ -L \"$n\" ] && a=${a%\"$n\"}$(readlink \"$n\")\n"
                            "  printf '%s\\n' \"$a\"\n"
                            "done > ARGS\n"
                            "[ -n \"$STUB_SIGNAL\" ] && kill -\"$STUB_SIGNAL\" $$\n"
                            "exit \"${STUB_EXIT:-0}\"\n";
    fs::permissions(stub_, fs::perms::owner_all);
  }

  ChildOutcome run(const std::vector<std::string>& args, std::vector<std::string> variables) {
    ChildOptions options;
    options.argv = {built_program("adapter/povray")};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.variables = std::move(variables);
    options.directory = drive.work();
    options.errors = drive.root() / "stderr.txt";
    ChildProcess adapter(options);
    return adapter.wait(std::chrono::seconds(60));
  }

  ChildOutcome run_stub(const std::string& option_file_text,
                        std::vector<std::string> variables = {}) {
    std::ofstream(drive.work() / "LMD.CFG", std::ios::binary) << option_file_text;
    variables.push_back("LMD_POVRAY=" + stub_.string());
    return run({"lmd.cfg"}, std::move(variables));
  }

  std::string stub_arguments() const { return read_bytes(drive.work() / "ARGS"); }

  TempDrive drive{"adapter"};
  fs::path stub_;
};

}  // namespace lmd_test
