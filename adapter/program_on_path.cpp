/*
 * Tries each directory of a colon-separated path in order and returns the first candidate that can
 * be run and is not the caller's own file.
 */
#include "adapter/program_on_path.h"

#include <sys/stat.h>
#include <unistd.h>

namespace adapter {

namespace {

// stat follows links, so a link to a program counts, while a directory with its execute bit set
// does not.
bool runnable(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool same_host_file(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string find_host_program(const std::string& name, const std::string& search_path,
                              const std::string& self) {
  if (name.find('/') != std::string::npos) return name;
  size_t at = 0;
  // With <=, an empty entry at the end is tried too: "/bin:" gives /bin, then the working
  // directory.
  while (at <= search_path.size()) {
    size_t end = search_path.find(':', at);
    if (end == std::string::npos) end = search_path.size();
    // An empty entry is the working directory.
    std::string directory = end > at ? search_path.substr(at, end - at) : std::string(".");
    std::string candidate = directory + "/" + name;
    if (runnable(candidate) && (self.empty() || !same_host_file(candidate, self))) return candidate;
    at = end + 1;
  }
  return {};
}

}  // namespace adapter
