#pragma once
// A temporary host directory tree to map as DOS drives, removed at the end of the test,
// and a headless test machine over it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pc/machine.h"

namespace lmd_test {

class HostTree {
 public:
  HostTree() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lmd-dos-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) root_ = name.data();
  }
  ~HostTree() {
    for (const std::string& path : locked_) ::chmod(path.c_str(), 0700);
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  HostTree(const HostTree&) = delete;
  HostTree& operator=(const HostTree&) = delete;

  bool ok() const { return !root_.empty(); }
  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  void dir(const std::string& relative) const {
    std::error_code ignored;
    std::filesystem::create_directories(path(relative), ignored);
  }
  void file(const std::string& relative, const std::string& content = "") const {
    std::ofstream(path(relative), std::ios::binary) << content;
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool exists(const std::string& relative) const {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path(relative), ignored));
  }
  // Permissions that the tree puts back before it is removed.
  void chmod(const std::string& relative, mode_t mode) {
    locked_.push_back(path(relative));
    ::chmod(path(relative).c_str(), mode);
  }

 private:
  std::string root_;
  std::vector<std::string> locked_;
};

// A headless machine on virtual time with `drives`, started in the host directory
// `start_dir`.
inline pc::MachineConfig dos_config(std::vector<pc::DriveMapping> drives, std::string start_dir,
                                    int floppies = 1) {
  pc::MachineConfig config = pc::headless_test_config();
  config.drives.mappings = std::move(drives);
  config.drives.floppies = floppies;
  config.drives.start_dir = std::move(start_dir);
  return config;
}

}  // namespace lmd_test
