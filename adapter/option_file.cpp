/*
 * Turns an option file's name into the directory entries that match it in any case, and reads the
 * file only when exactly one does. The search returns every match, so the reader can tell none
 * from several and refuse each with its own message.
 */
#include "adapter/option_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "adapter/ascii_case.h"
#include "pc/files/host_file.h"

namespace adapter {

namespace {

namespace fs = std::filesystem;

}  // namespace

std::vector<std::string> find_option_files(const std::string& name) {
  std::error_code error;
  if (name.empty()) return {};
  fs::path path(name);
  fs::path directory = path.parent_path();
  std::string wanted = path.filename().string();
  std::vector<std::string> entries;
  fs::directory_iterator it(directory.empty() ? fs::path(".") : directory, error);
  for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
    std::string entry = it->path().filename().string();
    if (same_in_any_case(entry, wanted)) entries.push_back(entry);
  }
  // A directory that cannot be listed may still let a known name be opened, so the exact spelling
  // is tried alone. symlink_status does not follow a link, so a dangling one counts as found.
  if (error) {
    if (fs::exists(fs::symlink_status(name, error))) return {name};
    return {};
  }
  // Directory order is unspecified; sorting keeps the message about several files the same.
  std::sort(entries.begin(), entries.end());
  std::vector<std::string> paths;
  for (const std::string& entry : entries) paths.push_back((directory / entry).string());
  return paths;
}

bool read_option_file(const std::string& name, std::string& text, std::string& error) {
  std::vector<std::string> paths = find_option_files(name);
  if (paths.empty()) {
    error = "cannot find the option file '" + name + "'";
    return false;
  }
  // Which of them the shell has just written cannot be told; another may hold old settings.
  if (paths.size() > 1) {
    error = "several option files differ only in case: keep one of them (";
    for (size_t i = 0; i < paths.size(); ++i) error += (i ? ", " : "") + paths[i];
    error += ")";
    return false;
  }
  const std::string& path = paths.front();
  std::string reason;
  if (!pc::read_host_file(path, text, reason)) {
    error = "cannot read the option file: " + reason + " ('" + path + "')";
    return false;
  }
  return true;
}

}  // namespace adapter
