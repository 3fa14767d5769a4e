/*
 * Looks at the host's file system for DOS: lists directories, describes entries, finds names
 * whatever their letter case and tests paths against a root. Listing and lookup both sort the
 * names, since readdir gives them in no fixed order. host_path_within compares text only, so both
 * paths must come resolved from host_real_path; the empty string that one returns on failure is
 * refused.
 */
#include "pc/host_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "pc/dos_path.h"

namespace pc {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool is_dot_entry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool of_kind(const HostEntry& entry, HostKind kind) {
  switch (kind) {
    case HostKind::Directory:
      return entry.directory;
    case HostKind::File:
      return !entry.directory;
    case HostKind::Any:
      break;
  }
  return true;
}

// Names in `dir`, unsorted; false if it cannot be read.
bool list_names(const std::string& dir, std::vector<std::string>& names) {
  DirHandle handle(opendir(dir.c_str()));
  if (!handle) return false;
  while (dirent* entry = readdir(handle.get()))
    if (!is_dot_entry(entry->d_name)) names.emplace_back(entry->d_name);
  return true;
}

}  // namespace

std::string host_join(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

bool stat_host_entry(const std::string& path, HostEntry& entry) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  entry.directory = S_ISDIR(info.st_mode);
  // A file nobody may write is read-only even for root, as DOS's attribute would say.
  entry.writable =
      (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(path.c_str(), W_OK) == 0;
  entry.size = entry.directory ? 0 : static_cast<int64_t>(info.st_size);
  entry.mtime = info.st_mtime;
  return true;
}

bool read_host_directory(const std::string& dir, std::vector<HostEntry>& entries) {
  std::vector<std::string> names;
  if (!list_names(dir, names)) return false;
  std::sort(names.begin(), names.end());
  // Cleared only once the names are read, so a failure leaves the caller's list as it was.
  entries.clear();
  entries.reserve(names.size());
  for (std::string& name : names) {
    HostEntry entry;
    // This also skips an entry deleted since its name was listed.
    if (!stat_host_entry(host_join(dir, name), entry)) continue;
    entry.name = std::move(name);
    entries.push_back(std::move(entry));
  }
  return true;
}

std::optional<std::string> find_host_name(const std::string& dir, std::string_view name,
                                          HostKind kind) {
  HostEntry entry;
  // The exact name needs no directory read. If it is of the wrong kind the search goes on: asked
  // for a file README beside a directory README, it can still find readme.
  if (stat_host_entry(host_join(dir, name), entry) && of_kind(entry, kind))
    return std::string(name);
  std::vector<std::string> names;
  if (!list_names(dir, names)) return std::nullopt;
  std::sort(names.begin(), names.end());
  for (const std::string& candidate : names)
    if (dos_names_equal(candidate, name) && stat_host_entry(host_join(dir, candidate), entry) &&
        of_kind(entry, kind))
      return candidate;
  return std::nullopt;
}

bool host_name_taken(const std::string& path) {
  struct stat info {};
  // lstat looks at the link itself, where stat would fail on a dangling one.
  return lstat(path.c_str(), &info) == 0;
}

bool host_directory_readable(const std::string& dir) {
  struct stat info {};
  return stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         access(dir.c_str(), R_OK | X_OK) == 0;
}

std::string host_real_path(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, so free must release it.
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

bool host_path_within(const std::string& root, const std::string& real) {
  if (root.empty() || real.empty()) return false;
  // The test below expects a slash after the root, but "/" already ends in one: in "/tmp" index 1
  // holds 't'.
  if (root == "/") return real.front() == '/';
  // The slash keeps out siblings that share a prefix: "/srv/cd" starts with "/srv/c" but has 'd'
  // at index 6.
  return real == root || (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
                          real[root.size()] == '/');
}

}  // namespace pc
