#pragma once
// Host directories as DOS reaches them: entries in byte order, names found
// case-insensitively, and the checks that keep a path inside its drive's root.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <memory>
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

// What readdir's d_type tells before any stat: Any where only a stat can say, as for a
// link (its target decides) or a file system that does not fill it in.
HostKind host_kind_of_dirent(unsigned char type);

// What decides whether this process may write an entry of one directory.
struct HostWriteRights {
  bool decidable = false;      // a local file system whose permissions the mode bits tell
  bool read_only = false;      // the directory's mount or file system
  uid_t uid = 0;               // the real uid, which access() checks
  bool overrides = false;      // real uid 0 with CAP_DAC_OVERRIDE: access() grants any write
  uid_t overflow_uid = 65534;  // what stat shows for an owner unmapped in this namespace
  gid_t overflow_gid = 65534;
  uint32_t dev_major = 0;  // the directory's device: an entry elsewhere is asked
  uint32_t dev_minor = 0;
};

enum class HostWritable { Yes, No, Ask };

// What access(W_OK) would answer for the entry `info` of a directory with `rights`, where
// the statx alone makes it certain; Ask where only the kernel can tell (ACLs, links, mount
// points, immutable files, other file systems).
HostWritable host_writable_from(const HostWriteRights& rights, const struct statx& info);

struct HostListed {
  std::string name;
  HostKind kind = HostKind::Any;
};

// One open host directory: its names, and its entries looked at through its descriptor.
class HostDirectory {
 public:
  explicit HostDirectory(const std::string& dir);
  bool ok() const { return handle_ != nullptr; }
  void close() { handle_.reset(); }
  // The names, unsorted, without "." and ".."; false if the directory cannot be read.
  bool list(std::vector<HostListed>& listed);
  // Entries can be looked at: this process may search the directory.
  bool can_search() const;
  // What the entry `name` is (links followed); false if it cannot be looked at (a dangling
  // link). The same answers as stat_host_entry of the joined path. Safe on several threads.
  bool stat(const std::string& name, HostEntry& entry) const;

 private:
  struct Closer {
    void operator()(DIR* dir) const { closedir(dir); }
  };
  std::unique_ptr<DIR, Closer> handle_;
  HostWriteRights rights_;
};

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
