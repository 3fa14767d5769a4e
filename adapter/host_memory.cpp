/*
 * Collects the limits on the memory this process may use, in bytes, from /proc/meminfo, the
 * resource limits and the memory cgroup. A source that cannot be read or sets no limit adds no
 * entry, so an empty list means that none was found. The entries are not merged or compared here;
 * each carries its kind and a name to show.
 */
#include "adapter/host_memory.h"

#include <sys/resource.h>

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "pc/files/host_file.h"

namespace adapter {

namespace {

namespace fs = std::filesystem;

// A cgroup limit this high is none: the kernel writes its largest page-aligned number.
constexpr uint64_t NO_CGROUP_LIMIT = uint64_t{1} << 62;

// Only the digits at the start count, so the newline after them does no harm. A cgroup v2 file
// without a limit holds the word "max", which is no number and gives false.
bool read_number(const fs::path& path, uint64_t& value) {
  std::string text, error;
  if (!pc::read_host_file(path.string(), text, error)) return false;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc{} && end != text.data();
}

void add_rlimit(int resource, MemoryKind kind, const char* name, std::vector<MemoryLimit>& limits) {
  struct rlimit limit;
  // The soft limit is taken, the one the kernel enforces; what the process already uses is not
  // subtracted.
  if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    limits.push_back({static_cast<uint64_t>(limit.rlim_cur), kind, name});
}

// The memory cgroup of this process, v2 ("0::/path") or v1 ("N:memory:/path"). A container
// often mounts its own cgroup as the root of the hierarchy, so a path that is not there is
// looked for at the mount's root.
void add_cgroup_limit(std::vector<MemoryLimit>& limits) {
  std::string text, error;
  if (!pc::read_host_file("/proc/self/cgroup", text, error)) return;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    // A line "0::/user.slice" gives empty controllers and the path /user.slice. Without a first
    // colon, first + 1 wraps to 0, and the test below drops the line.
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    // The leading slash has to go: joining an absolute path to mount would discard mount.
    const fs::path path = fs::path(line.substr(second + 1)).relative_path();
    fs::path mount;
    const char *limit_file, *usage_file;
    if (controllers.empty()) {
      mount = "/sys/fs/cgroup";
      limit_file = "memory.max";
      usage_file = "memory.current";
    } else if (controllers == "memory") {
      mount = "/sys/fs/cgroup/memory";
      limit_file = "memory.limit_in_bytes";
      usage_file = "memory.usage_in_bytes";
    } else {
      continue;
    }
    std::error_code missing;
    const fs::path directory =
        fs::exists(mount / path / limit_file, missing) ? mount / path : mount;
    uint64_t limit = 0, usage = 0;
    if (!read_number(directory / limit_file, limit) || limit >= NO_CGROUP_LIMIT) continue;
    // When the usage cannot be read it stays 0, and the whole limit counts as room.
    read_number(directory / usage_file, usage);
    // What is left is reported: 512 MB with 200 MB in use gives 312 MB. Usage may exceed the
    // limit, where the unsigned subtraction would wrap to a huge number, so that case gives 0.
    limits.push_back(
        {limit > usage ? limit - usage : 0, MemoryKind::resident, "the memory cgroup's limit"});
  }
}

}  // namespace

uint64_t parse_mem_available(std::string_view meminfo) {
  constexpr std::string_view KEY = "MemAvailable:";
  size_t at = meminfo.find(KEY);
  // The key must begin a line; only its first occurrence is looked at, and 0 stands for not found.
  if (at == std::string_view::npos || (at > 0 && meminfo[at - 1] != '\n')) return 0;
  at = meminfo.find_first_not_of(" \t", at + KEY.size());
  if (at == std::string_view::npos) return 0;
  uint64_t kilobytes = 0;
  auto [end, failure] =
      std::from_chars(meminfo.data() + at, meminfo.data() + meminfo.size(), kilobytes);
  if (failure != std::errc{}) return 0;
  // The kernel's kB here are units of 1024 bytes: 2048 kB gives 2097152.
  return kilobytes * 1024;
}

std::vector<MemoryLimit> host_memory_limits() {
  std::vector<MemoryLimit> limits;
  std::string meminfo, error;
  if (pc::read_host_file("/proc/meminfo", meminfo, error)) {
    const uint64_t available = parse_mem_available(meminfo);
    // A 0 may mean that the key is missing, so it is not passed on as a limit of no memory.
    if (available > 0) limits.push_back({available, MemoryKind::resident, "MemAvailable"});
  }
  add_rlimit(RLIMIT_AS, MemoryKind::address_space, "ulimit -v", limits);
  add_rlimit(RLIMIT_DATA, MemoryKind::resident, "ulimit -d", limits);
  add_cgroup_limit(limits);
  return limits;
}

std::string memory_text(uint64_t bytes) {
  constexpr double MB = 1024.0 * 1024.0;
  char text[32];
  // 1536 MB reads "1.5 GB", while one byte less than 1 GB still reads "1024 MB".
  if (bytes >= 1024 * 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f GB", bytes / (MB * 1024.0));
  else
    std::snprintf(text, sizeof text, "%.0f MB", bytes / MB);
  return text;
}

}  // namespace adapter
