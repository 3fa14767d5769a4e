// Where host paths on the drives really lead, for the one rule for links. realpath reads
// every prefix of a path as a possible link; here a path below a drive's directory, whose
// real place is known, costs one lstat a name, and only a link among the names is read.
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "pc/dos/dos_drives.h"
#include "pc/dos/host_dir.h"

namespace pc {

namespace {

// As many links in a row as this are resolved by realpath instead (which ends loops).
constexpr int LINK_HOPS_MAX = 8;

// The text of the link at `path`; empty if it is none or cannot be read.
std::string link_text(const std::string& path) {
  std::array<char, 4096> buffer{};
  ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
  return std::string(buffer.data(), static_cast<size_t>(length));
}

}  // namespace

std::string DosDrives::real_place(const std::string& host, int hops) const {
  // The drive whose directory is the longest prefix of `host` at a separator.
  int base = -1;
  size_t base_size = 0;
  for (int drive = 0; drive < DRIVE_COUNT; ++drive) {
    const std::string& root = host_root(drive);
    if (root.empty() || root.size() < base_size || host.compare(0, root.size(), root) != 0)
      continue;
    if (host.size() == root.size() || root.back() == '/' || host[root.size()] == '/') {
      base = drive;
      base_size = root.size();
    }
  }
  if (base < 0 || real_root(base).empty()) return host_real_path(host);
  std::string here = host_root(base);
  std::string real = real_root(base);
  for (size_t start = base_size; start < host.size();) {
    size_t end = host.find('/', start);
    if (end == std::string::npos) end = host.size();
    std::string_view name(host.data() + start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    // Only the kernel's own walk tells where "." and ".." lead past a link.
    if (name == "." || name == "..") return host_real_path(host);
    real = real_place_below(here, real, name, hops);
    if (real.empty()) return real;
    here = host_join(here, name);
  }
  return real;
}

std::string DosDrives::real_place_below(const std::string& dir, const std::string& dir_real,
                                        std::string_view name, int hops) const {
  // The host path is looked at, not the real one, so that the answer is about what the
  // caller will open.
  std::string path = host_join(dir, name);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  if (!S_ISLNK(info.st_mode)) return host_join(dir_real, name);
  if (hops >= LINK_HOPS_MAX) return host_real_path(path);
  std::string target = link_text(path);
  if (target.empty()) return {};
  return real_place(target.front() == '/' ? target : host_join(dir_real, target), hops + 1);
}

}  // namespace pc
