#pragma once
// A tmpfs of a test's own on a directory, for a full disk that the programs under test see
// as a user's would; unmounted with the object. Only root can mount.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace lmd_test {

class SmallTmpfs {
 public:
  SmallTmpfs(const std::filesystem::path& directory, size_t kib) : directory_(directory) {
    std::filesystem::create_directories(directory_);
    const std::string size = "size=" + std::to_string(kib) + "k";
    if (mount("lmd", directory_.c_str(), "tmpfs", 0, size.c_str()) == 0)
      mounted_ = true;
    else
      why_ = std::strerror(errno);
  }
  ~SmallTmpfs() {
    if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  std::filesystem::path directory_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace lmd_test
