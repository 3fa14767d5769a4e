#pragma once
// A host directory to map as drive C:, with the shell's working directory WORK inside
// it; removed again at the end of the test.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lmd_test {

class TempDrive {
 public:
  explicit TempDrive(const std::string& tag) {
    static std::atomic<int> serial{0};
    root_ = std::filesystem::temp_directory_path() /
            ("lmd_" + tag + "_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "WORK");
  }
  ~TempDrive() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path work() const { return root_ / "WORK"; }
  std::filesystem::path option_file() const { return work() / "LMD.CFG"; }

 private:
  std::filesystem::path root_;
};

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace lmd_test
