#pragma once
// The lumidesk command installed by the build's own install rules (`cmake --install`) into
// a prefix of the test's own, and run with a home and a start directory of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"

namespace lmd_test {

namespace fs = std::filesystem;

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home());
    fs::create_directories(start_dir());
    install(prefix());
  }

  // The build's own install rules, into `to`.
  void install(const fs::path& to) {
    ChildOptions options;
    options.argv = {"cmake", "--install", LMD_BINARY_DIR, "--prefix", to.string()};
    options.output = drive.root() / "install.log";
    ChildOutcome installed = ChildProcess(options).wait();
    ASSERT_TRUE(installed.exited(0)) << installed << read_bytes(options.output);
  }

  fs::path prefix() const { return drive.root() / "prefix"; }
  fs::path home() const { return drive.root() / "home"; }
  fs::path start_dir() const { return drive.root() / "WORK"; }
  fs::path user_dir() const { return home() / ".local" / "share" / "lumidesk"; }

  // lumidesk from `from` with `args`, HOME set to `home_value` (unset when null), behind
  // `wrapper` (a command that ends by running the rest of its arguments).
  ChildOutcome launch(std::vector<std::string> args, const char* home_value,
                      std::vector<std::string> wrapper = {},
                      std::vector<std::string> variables = {}, fs::path from = {}) {
    ChildOptions options;
    options.argv = wrapper;
    for (const char* part : {"env", "-u", "HOME"}) options.argv.push_back(part);
    if (home_value) options.argv.push_back(std::string("HOME=") + home_value);
    options.argv.push_back(((from.empty() ? prefix() : from) / "bin" / "lumidesk").string());
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.variables = {"XDG_DATA_HOME=", "LMD_VIDEO=headless", "TMPDIR=" + drive.root().string()};
    options.variables.insert(options.variables.end(), variables.begin(), variables.end());
    options.directory = start_dir();
    options.output = drive.root() / "lumidesk.out";
    options.errors = drive.root() / "lumidesk.err";
    ChildOutcome outcome = ChildProcess(options).wait(std::chrono::seconds(120));
    output = read_bytes(options.output);
    return outcome;
  }

  TempDrive drive{"launcher"};
  std::string output;
};

}  // namespace lmd_test
