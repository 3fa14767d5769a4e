#pragma once
// A memory cgroup of a test's own with a chosen limit, for a program that must tell how much
// memory it may use: a process started through wrap() runs inside it. cgroup v1's memory
// hierarchy where it is mounted, else v2's; where neither can be made (no root, a container
// without the rights) why_not() says so and the test skips. Removed with the object.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lmd_test {

class MemoryCgroup {
 public:
  explicit MemoryCgroup(uint64_t limit_bytes) {
    static std::atomic<int> serial{0};
    const std::string name =
        "lmd_test_" + std::to_string(getpid()) + "_" + std::to_string(serial++);
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists("/sys/fs/cgroup/memory/memory.limit_in_bytes", error)) {
      make("/sys/fs/cgroup/memory/" + name, "memory.limit_in_bytes", limit_bytes);
    } else if (fs::exists("/sys/fs/cgroup/cgroup.subtree_control", error)) {
      std::ofstream("/sys/fs/cgroup/cgroup.subtree_control") << "+memory";
      make("/sys/fs/cgroup/" + name, "memory.max", limit_bytes);
    } else {
      why_not_ = "no memory cgroup hierarchy is mounted";
    }
  }
  ~MemoryCgroup() {
    if (!directory_.empty()) rmdir(directory_.c_str());
  }
  MemoryCgroup(const MemoryCgroup&) = delete;
  MemoryCgroup& operator=(const MemoryCgroup&) = delete;

  const std::string& why_not() const { return why_not_; }

  // `argv` run inside the cgroup: a shell moves itself in, then becomes the program.
  std::vector<std::string> wrap(const std::vector<std::string>& argv) const {
    std::vector<std::string> wrapped = {
        "/bin/sh", "-c", "echo $$ > '" + directory_ + "/cgroup.procs' && exec \"$0\" \"$@\""};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
  }

 private:
  void make(const std::string& directory, const char* limit_file, uint64_t limit_bytes) {
    if (mkdir(directory.c_str(), 0755) != 0) {
      why_not_ = "cannot make the cgroup " + directory;
      return;
    }
    directory_ = directory;
    std::ofstream limit(directory + "/" + limit_file);
    limit << limit_bytes << std::flush;
    if (!limit) why_not_ = "cannot set " + directory + "/" + limit_file;
  }

  std::string directory_;
  std::string why_not_;
};

}  // namespace lmd_test
