#pragma once
// Host directories as DOS reaches them: entries in byte order, names found
// case-insensitively, and the checks that keep a path inside its drive's root.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct HostEntry {
  std::string name;
  bool directory = false;
  bool writable = false;  // by this process, and by someone at all
  int64_t size = 0;
  std::time_t mtime = 0;
};

enum class HostKind { Any, Directory, File };

// The entries of `dir` in byte order of their names, without "." and "..". An entry whose
// target cannot be looked at (a dangling link) is left out. False if `dir` cannot be read.
bool read_host_directory(const std::string& dir, std::vector<HostEntry>& entries);

// What `path` is (links followed); false if it is not there.
bool stat_host_entry(const std::string& path, HostEntry& entry);

// The name in `dir` that DOS would take for `name`: the exact name if it is of `kind`,
// else the first of `kind` in byte order that equals it with letters folded.
std::optional<std::string> find_host_name(const std::string& dir, std::string_view name,
                                          HostKind kind);

// Something of that name is there, even a link that leads nowhere.
bool host_name_taken(const std::string& path);

// An existing directory this process may list and enter.
bool host_directory_readable(const std::string& dir);

// The path with every link and "." / ".." resolved; empty if it cannot be.
std::string host_real_path(const std::string& path);

// `real` is `root` or lies below it (both resolved).
bool host_path_within(const std::string& root, const std::string& real);

std::string host_join(const std::string& dir, std::string_view name);

}  // namespace pc
