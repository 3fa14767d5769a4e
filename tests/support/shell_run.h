#pragma once
// The built lmd run as the start batch runs it, headless and driven by an input script,
// with C: mapped to a temporary directory and the working directory C:\WORK inside it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"

namespace lmd_test {

inline constexpr const char* DEFAULT_LINE =
    " +i*.POV +o*.TGA +w160 +h100 -a +q2 -f -v +d +b30 +c +p +x";

// lmd started in `dir` with `variables` in place of the test's LMD_ and display variables;
// its standard error goes to a file beside `dir`.
inline ChildOptions shell_options(const std::filesystem::path& dir,
                                  const std::vector<std::string>& args,
                                  const std::vector<std::string>& variables) {
  ChildOptions options;
  options.argv = {built_program("lmd")};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.variables = variables;
  options.directory = dir;
  options.errors = dir.parent_path() / "stderr.txt";
  return options;
}

class ShellRunner {
 public:
  explicit ShellRunner(const std::string& tag) : drive_(tag) {}

  const TempDrive& drive() const { return drive_; }
  const std::filesystem::path& root() const { return drive_.root(); }
  std::filesystem::path work() const { return drive_.work(); }

  // Runs lmd headless in C:\WORK with `script` as its input. `drives` replaces the
  // default LMD_DRIVES of C: alone; `variables` are added.
  ChildOutcome run(const std::string& script, const std::vector<std::string>& variables = {},
                   const std::vector<std::string>& args = {}, const std::string& drives = "") {
    // Not a scene: no listing shows it.
    std::filesystem::path script_path = root() / "input.txt";
    std::ofstream(script_path) << script;
    std::vector<std::string> all = {
        "LMD_VIDEO=headless", "LMD_INPUT=" + script_path.string(),
        "LMD_DRIVES=" + (drives.empty() ? "C=" + root().string() : drives)};
    all.insert(all.end(), variables.begin(), variables.end());
    ChildProcess shell(shell_options(work(), args, all));
    return shell.wait();
  }

 private:
  TempDrive drive_;
};

// A file with `text` at `path`, its directories made.
inline void put_file(const std::filesystem::path& path, const std::string& text = "") {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

}  // namespace lmd_test
