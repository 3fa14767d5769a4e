/*
 * Walks the direct entries of a base directory and deletes, with their contents, those that pass
 * the name, type, owner and age tests; a base that cannot be opened ends the walk before it
 * starts.
 */
#include "adapter/stale_directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <ctime>

namespace adapter {

namespace fs = std::filesystem;

bool temporary_name(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) return false;
  for (char c : name.substr(prefix.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

void remove_stale_directories(const fs::path& base, std::string_view prefix) {
  const time_t now = std::time(nullptr);
  std::error_code error;
  for (fs::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    struct stat info {};
    // lstat: a link of that name is not ours to follow.
    if (!temporary_name(path.filename().string(), prefix) || ::lstat(path.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        now - info.st_mtime < STALE_DIRECTORY_MINUTES * 60)
      continue;
    std::error_code ignored;
    // A separate error code keeps a failed removal from ending the walk, which stops once `error`
    // is set.
    fs::remove_all(path, ignored);
  }
}

}  // namespace adapter
