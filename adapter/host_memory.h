#pragma once
// How much memory a program started now may use: the memory the system has available
// (MemAvailable of /proc/meminfo), the process's own limits (ulimit -v, -d) and those of its
// memory cgroup. Each is a limit of its own; a picture must fit under every one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace adapter {

enum class MemoryKind {
  resident,       // memory in use: the system's, a cgroup's, the data limit
  address_space,  // the address space, reserved or used (ulimit -v)
};

struct MemoryLimit {
  uint64_t bytes = 0;  // what is left under it
  MemoryKind kind = MemoryKind::resident;
  std::string name;  // for the user: "MemAvailable", "ulimit -v", ...
};

// The limits that hold here now; a limit that is not set is not listed.
std::vector<MemoryLimit> host_memory_limits();

// MemAvailable of the text of /proc/meminfo, in bytes; 0 when it does not say.
uint64_t parse_mem_available(std::string_view meminfo);

// "1.5 GB", "700 MB": one decimal from a gigabyte on.
std::string memory_text(uint64_t bytes);

}  // namespace adapter
