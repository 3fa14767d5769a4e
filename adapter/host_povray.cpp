#include "adapter/host_povray.h"

#include <sys/stat.h>
#include <unistd.h>

#include "adapter/child_run.h"
#include "adapter/render_record.h"

namespace adapter {

namespace {

bool runnable(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

std::string first_on_path(const std::string& name, const std::string& search_path,
                          const std::string& self) {
  size_t at = 0;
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

}  // namespace

bool same_host_file(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string find_host_povray(const std::string& chosen, const std::string& search_path,
                             const std::string& self) {
  if (!chosen.empty())
    return chosen.find('/') != std::string::npos ? chosen : first_on_path(chosen, search_path, "");
  return first_on_path("povray", search_path, self);
}

int run_host_povray(const std::string& program, const std::vector<std::string>& arguments,
                    StatusOutput output, PovrayTimes* times, PovrayEnd* ending) {
  StatusFilter filter(output, terminal_width(STDERR_FILENO));
  int code = run_with_status(ChildCommand{program, arguments, "povray", ""}, filter);
  note_povray_ended(filter.first_error());
  if (times) *times = filter.times();
  if (ending) *ending = filter.ending();
  return code;
}

}  // namespace adapter
