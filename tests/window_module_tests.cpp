// The window lives in a module of its own beside the programs: nothing of SDL is linked
// into lmd, lmdbat, setup or the adapter (tests/slow/window_module_loading_tests.cpp has
// the shell finding the module).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"

namespace {

namespace fs = std::filesystem;
using lmd_test::read_bytes;

// The libraries the dynamic loader maps when `program` starts.
std::string loaded_at_start(const std::string& program, const fs::path& scratch) {
  lmd_test::ChildOptions options;
  options.argv = {program};
  options.variables = {"LD_TRACE_LOADED_OBJECTS=1"};
  options.output = scratch / "loaded.txt";
  lmd_test::ChildOutcome outcome = lmd_test::ChildProcess(options).wait();
  EXPECT_TRUE(outcome.exited(0)) << program << ": " << outcome;
  return read_bytes(scratch / "loaded.txt");
}

TEST(WindowModule, NoProgramLinksSdl) {
  lmd_test::TempDrive scratch("linked");
  for (const char* program : {"lmd", "lmdbat", "setup/setup", "adapter/povray"}) {
    std::string loaded = loaded_at_start(lmd_test::built_program(program), scratch.root());
    EXPECT_NE(loaded.find("libc.so"), std::string::npos) << program << ": " << loaded;
    EXPECT_EQ(loaded.find("libSDL2"), std::string::npos) << program << ": " << loaded;
    EXPECT_EQ(loaded.find("libX11"), std::string::npos) << program << ": " << loaded;
  }
}

}  // namespace
