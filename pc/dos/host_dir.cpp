/*
 * Answers what a host entry is, whether it can be written, and which host name a DOS name means.
 * There are two routes to an entry: by full path, with a stat and an access call each time, or
 * through an open directory whose write rights are worked out once, so that many entries need only
 * one statx each. The second route falls back to asking the kernel wherever the mode bits do not
 * settle the matter, which keeps both routes to the same answers. The path helpers at the end
 * compare resolved paths, so links must be resolved before containment is tested.
 */
#include "pc/dos/host_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/magic.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "pc/dos/dos_path.h"

namespace pc {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Matches exactly "." and ".."; hidden names such as ".x" or "..." are ordinary entries.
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

// The fallback is returned both when the file cannot be opened and when it does not start with a
// number.
unsigned long read_proc_number(const char* path, unsigned long fallback) {
  std::FILE* file = std::fopen(path, "r");
  if (!file) return fallback;
  unsigned long value = fallback;
  if (std::fscanf(file, "%lu", &value) != 1) value = fallback;
  std::fclose(file);
  return value;
}

// Looks at the permitted set, not the effective one, because for real uid 0 access() works with
// the permitted capabilities. Version 3 of the call fills two 32-bit words per set, hence the
// array and the index macro.
bool permitted_to_override_dac() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].permitted & CAP_TO_MASK(CAP_DAC_OVERRIDE)) != 0;
}

// File systems that check writes by the mode bits alone (and the immutable flag, which
// statx shows); the rest (network, FUSE, overlay, btrfs's read-only snapshots, ...) are asked.
bool mode_bits_decide(const struct statfs& fs) {
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
      return true;
    default:
      return false;
  }
}

// Gathers once per directory what host_writable_from needs for each entry. On an early return
// decidable is still false, so entries with any write bit are asked about one by one.
HostWriteRights write_rights_of(int dir_fd) {
  // Static, so /proc is read once per process and not for each directory opened.
  static const uid_t overflow_uid =
      static_cast<uid_t>(read_proc_number("/proc/sys/kernel/overflowuid", 65534));
  static const gid_t overflow_gid =
      static_cast<gid_t>(read_proc_number("/proc/sys/kernel/overflowgid", 65534));
  HostWriteRights rights;
  rights.overflow_uid = overflow_uid;
  rights.overflow_gid = overflow_gid;
  struct statx dir {};
  struct statfs fs {};
  if (statx(dir_fd, "", AT_EMPTY_PATH, STATX_TYPE, &dir) != 0 || fstatfs(dir_fd, &fs) != 0)
    return rights;
  rights.dev_major = dir.stx_dev_major;
  rights.dev_minor = dir.stx_dev_minor;
  rights.read_only = (fs.f_flags & ST_RDONLY) != 0;
  rights.uid = getuid();
  // access() drops or raises capabilities by the real uid unless this bit says otherwise.
  int securebits = prctl(PR_GET_SECUREBITS);
  // prctl gives a negative value on failure, which also makes the directory undecidable instead of
  // passing for a set of bits.
  rights.decidable =
      mode_bits_decide(fs) && securebits >= 0 && (securebits & SECBIT_NO_SETUID_FIXUP) == 0;
  rights.overrides = rights.uid == 0 && permitted_to_override_dac();
  return rights;
}

// The fields HostDirectory::stat relies on; it compares them with the returned mask, since statx
// may succeed without filling in everything.
constexpr unsigned int STATX_NEEDED =
    STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_MTIME | STATX_SIZE;

}  // namespace

// Links and unknown types take the default: a link may lead to a directory or a file, so only a
// stat that follows it can say.
HostKind host_kind_of_dirent(unsigned char type) {
  switch (type) {
    case DT_DIR:
      return HostKind::Directory;
    case DT_REG:
    case DT_FIFO:
    case DT_CHR:
    case DT_BLK:
    case DT_SOCK:
      return HostKind::File;
    default:
      return HostKind::Any;
  }
}

// The order of the tests matters: missing write bits settle it first, then doubtful cases leave
// with Ask, and a read-only mount beats root's override. For a process of uid 1000 on a decidable,
// writable file system, its own file of mode 0644 gives Yes, its own of mode 0464 gives No despite
// the group's bit, and another user's 0644 gives Ask.
HostWritable host_writable_from(const HostWriteRights& rights, const struct statx& info) {
  // A file nobody may write is read-only even for root, as DOS's attribute would say.
  if ((info.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return HostWritable::No;
  // Both attributes must be reported in the mask as well as clear, because a zero bit from a file
  // system that does not report it proves nothing.
  constexpr uint64_t TOLD = STATX_ATTR_IMMUTABLE | STATX_ATTR_MOUNT_ROOT;
  // Special files skip the read-only check of access(); an entry on another device or a
  // mount point may have other rules than the directory.
  bool plain = (S_ISREG(info.stx_mode) || S_ISDIR(info.stx_mode)) &&
               (info.stx_attributes_mask & TOLD) == TOLD && (info.stx_attributes & TOLD) == 0 &&
               info.stx_dev_major == rights.dev_major && info.stx_dev_minor == rights.dev_minor &&
               info.stx_uid != rights.overflow_uid && info.stx_gid != rights.overflow_gid;
  if (!rights.decidable || !plain) return HostWritable::Ask;
  if (rights.read_only) return HostWritable::No;
  if (rights.overrides) return HostWritable::Yes;
  // The owner's bits alone decide for the owner, ACLs or not; for others ACLs may.
  if (info.stx_uid == rights.uid)
    return (info.stx_mode & S_IWUSR) != 0 ? HostWritable::Yes : HostWritable::No;
  return HostWritable::Ask;
}

// If opendir fails, handle_ stays null and the other methods return false.
HostDirectory::HostDirectory(const std::string& dir) : handle_(opendir(dir.c_str())) {
  if (handle_) rights_ = write_rights_of(dirfd(handle_.get()));
}

bool HostDirectory::list(std::vector<HostListed>& listed) {
  listed.clear();
  if (!handle_) return false;
  // Rewinding lets the same object be listed more than once; without it a second call would start
  // at the end.
  rewinddir(handle_.get());
  while (dirent* entry = readdir(handle_.get()))
    if (!is_dot_entry(entry->d_name))
      listed.push_back({entry->d_name, host_kind_of_dirent(entry->d_type)});
  return true;
}

// Checks with the effective ids, which the stat lookups themselves use, whereas the write check in
// stat() goes by the real ids.
bool HostDirectory::can_search() const {
  return handle_ && faccessat(dirfd(handle_.get()), ".", X_OK, AT_EACCESS) == 0;
}

// Fills in everything but entry.name, which is left to the caller.
bool HostDirectory::stat(const std::string& name, HostEntry& entry) const {
  if (!handle_) return false;
  int fd = dirfd(handle_.get());
  struct statx info {};
  // As stat() does, which never triggers an automount.
  if (statx(fd, name.c_str(), AT_NO_AUTOMOUNT, STATX_NEEDED, &info) != 0) return false;
  if ((info.stx_mask & STATX_NEEDED) != STATX_NEEDED) {
    struct stat plain {};
    if (fstatat(fd, name.c_str(), &plain, AT_NO_AUTOMOUNT) != 0) return false;
    info.stx_mode = static_cast<uint16_t>(plain.st_mode);
    info.stx_size = static_cast<uint64_t>(plain.st_size);
    info.stx_mtime.tv_sec = plain.st_mtime;
    // Plain stat tells no attributes, so clearing the mask turns the verdict into Ask, unless no
    // write bit is set at all.
    info.stx_attributes_mask = 0;
  }
  entry.directory = S_ISDIR(info.stx_mode);
  switch (host_writable_from(rights_, info)) {
    case HostWritable::Yes:
      entry.writable = true;
      break;
    case HostWritable::No:
      entry.writable = false;
      break;
    case HostWritable::Ask:
      // Flags of 0 make this check the real ids and follow links, just as access() does in
      // stat_host_entry.
      entry.writable = faccessat(fd, name.c_str(), W_OK, 0) == 0;
      break;
  }
  entry.size = entry.directory ? 0 : static_cast<int64_t>(info.stx_size);
  entry.mtime = static_cast<std::time_t>(info.stx_mtime.tv_sec);
  return true;
}

// Adds a slash only where none ends dir: "/" and "x" give "/x", "/a" and "x" give "/a/x". An empty
// dir counts as the root.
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

// An exact name of the wrong kind does not end the search; the folded comparison may still find
// another entry.
std::optional<std::string> find_host_name(const std::string& dir, std::string_view name,
                                          HostKind kind) {
  HostEntry entry;
  if (stat_host_entry(host_join(dir, name), entry) && of_kind(entry, kind))
    return std::string(name);
  std::vector<std::string> names;
  if (!list_names(dir, names)) return std::nullopt;
  // readdir's order is arbitrary, so sorting makes the choice stable: for "foo" with both "FOO"
  // and "Foo" present, "FOO" wins.
  std::sort(names.begin(), names.end());
  for (const std::string& candidate : names)
    if (dos_names_equal(candidate, name) && stat_host_entry(host_join(dir, candidate), entry) &&
        of_kind(entry, kind))
      return candidate;
  return std::nullopt;
}

// lstat looks at the link itself, so a dangling link still counts as taken.
bool host_name_taken(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool host_directory_readable(const std::string& dir) {
  struct stat info {};
  return stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         access(dir.c_str(), R_OK | X_OK) == 0;
}

std::string host_real_path(const std::string& path) {
  // realpath allocates the buffer itself when given null, so it must be released with free.
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// Empty paths, as host_real_path returns on failure, are never within. The slash test after the
// prefix keeps "/a/bc" out of "/a/b". Root "/" needs its own case, because it already ends in the
// slash that test looks for.
bool host_path_within(const std::string& root, const std::string& real) {
  if (root.empty() || real.empty()) return false;
  if (root == "/") return real.front() == '/';
  return real == root || (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
                          real[root.size()] == '/');
}

}  // namespace pc
