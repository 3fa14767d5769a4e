/*
 * Builds the path of a cache file from the environment, then reads or replaces the file at that
 * path. An empty path means there is no cache, and both the reader and the writer give up on it at
 * once. Each also checks the type and owner of the containing directory before touching the file.
 */
#include "adapter/user_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "pc/files/environment.h"
#include "pc/files/host_file_writer.h"

namespace adapter {

namespace {

// A directory of this user's own, not a link to one.
bool own_directory(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid();
}

// `path` as a directory: there already, or made 0700.
bool directory_there(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return true;
  struct stat status;
  // stat follows links, so an existing link to a directory passes here; write_user_cache puts the
  // last directory through own_directory as well.
  return errno == EEXIST && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string directory_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

std::string full_path_variable(const char* name) {
  std::string value = pc::environment_value(name);
  return value.starts_with('/') ? value : "";
}

}  // namespace

std::string user_cache_path(std::string_view name) {
  std::string base = full_path_variable("XDG_CACHE_HOME");
  if (base.empty()) {
    const std::string home = full_path_variable("HOME");
    if (home.empty()) return {};
    base = home + "/.cache";
  }
  return base + "/lumidesk/" + std::string(name);
}

std::string read_user_cache(const std::string& path, size_t most_bytes) {
  if (path.empty() || !own_directory(directory_of(path))) return {};
  // O_NONBLOCK keeps the open from hanging on a FIFO before fstat can reject it.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
      status.st_size >= 0 && static_cast<size_t>(status.st_size) <= most_bytes) {
    // The extra byte reveals a file that grew after fstat: with a limit of 100, getting 101 bytes
    // gives an empty result.
    text.resize(most_bytes + 1);
    size_t got = 0;
    for (ssize_t n; got < text.size() && (n = read(fd, &text[got], text.size() - got)) > 0;)
      got += static_cast<size_t>(n);
    text.resize(got > most_bytes ? 0 : got);
  }
  close(fd);
  return text;
}

bool write_user_cache(const std::string& path, std::string_view text) {
  if (path.empty()) return false;
  const std::string directory = directory_of(path);
  // mkdir makes one level at a time, so the parent comes first.
  if (!directory_there(directory_of(directory)) || !directory_there(directory) ||
      !own_directory(directory))
    return false;
  return pc::replace_host_file(path, text,
                               {pc::HostFileSync::Unsynced, pc::ReadOnlyFile::Replaced}) == 0;
}

}  // namespace adapter
