#pragma once
// A directory with a stub POV-Ray that writes the status stream POV-Ray 3.7 writes, for the
// adapter's reading of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_drive.h"

namespace lmd_test {

namespace fs = std::filesystem;

// A POV-Ray stand-in: writes its arguments one a line to ARGS, then the file STDERR to
// standard error. With STUB_WAIT set it then says so in the file WAITING and waits for
// SIGINT, which ends it with exit code 2 as it ends POV-Ray 3.7.
constexpr const char* STUB =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > ARGS\n"
    "cat STDERR >&2\n"
    "if [ -n \"$STUB_WAIT\" ]; then\n"
    "  trap 'echo \"Render cancelled by user\" >&2; exit 2' INT\n"
    "  touch WAITING\n"
    "  while :; do sleep 0.05; done\n"
    "fi\n"
    "exit 0\n";

// What POV-Ray 3.7 writes, shortened: progress ends with CR, the rest with LF.
constexpr const char* STATUS_BYTES =
    "Persistence of Vision(tm) Ray Tracer Version 3.7\n"
    "==== [Parsing...] ==========================================================\n"
    "Parsing 2K tokens\r"
    "Parse Warning: assumed_gamma not specified\n"
    "==== [Rendering...] ========================================================\n"
    "Rendered 1024 of 19200 pixels (5%)\r"
    "Rendered 9600 of 19200 pixels (50%)\r"
    "Rendered 19200 of 19200 pixels (100%)\r"
    "\n"
    "Render Statistics\r\n"
    "POV-Ray finished\n"
    "an unended last line";

class PovrayAdapterStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stub_ = drive.root() / "stub" / "povray";
    fs::create_directories(stub_.parent_path());
    std::ofstream(stub_) << STUB;
    fs::permissions(stub_, fs::perms::owner_all);
    std::ofstream(drive.work() / "STDERR", std::ios::binary) << STATUS_BYTES;
    std::ofstream(drive.work() / "LMD.CFG")
        << " +iCHESS.POV +oCHESS.TGA +w160 +h120 -a +q9 -f -v +d +b30 +c +p +x";
  }

  std::vector<std::string> stub_arguments() const {
    std::vector<std::string> lines;
    std::ifstream file(drive.work() / "ARGS");
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  TempDrive drive{"adapter_status"};
  fs::path stub_;
};

}  // namespace lmd_test
