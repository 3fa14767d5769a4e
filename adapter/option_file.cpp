#include "adapter/option_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace adapter {

namespace {

namespace fs = std::filesystem;

bool same_in_any_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

std::string find_option_file(const std::string& name) {
  std::error_code error;
  if (name.empty()) return {};
  if (fs::exists(fs::symlink_status(name, error))) return name;
  fs::path path(name);
  fs::path directory = path.parent_path();
  std::string wanted = path.filename().string();
  for (fs::directory_iterator it(directory.empty() ? fs::path(".") : directory, error), end;
       !error && it != end; it.increment(error)) {
    std::string entry = it->path().filename().string();
    if (same_in_any_case(entry, wanted)) return (directory / entry).string();
  }
  return {};
}

bool read_option_file(const std::string& name, std::string& text, std::string& error) {
  std::string path = find_option_file(name);
  if (path.empty()) {
    error = "cannot find the option file '" + name + "'";
    return false;
  }
  std::error_code status_error;
  if (fs::exists(path, status_error) && !fs::is_regular_file(path, status_error)) {
    error = "cannot read the option file '" + path + "': it is not a file";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read the option file '" + path + "': " + std::strerror(errno);
    return false;
  }
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) {
    error = "cannot read the option file '" + path + "'";
    return false;
  }
  text = content.str();
  return true;
}

}  // namespace adapter
