#include "pc/files/host_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "pc/files/host_file_descriptor.h"

namespace pc {

namespace {

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// ".NAME.XXXXXX" in the target's directory, for mkstemp.
std::string temporary_pattern(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, name_at) + "." + path.substr(name_at) + ".XXXXXX";
}

int finish(HostFileDescriptor& file, HostFileSync sync) {
  if (sync == HostFileSync::Synced && ::fsync(file.get()) != 0) return errno;
  return file.close() ? 0 : errno;
}

// `made` tells whether the temporary file could be made at all.
int write_beside(const std::string& path, std::string_view bytes, mode_t mode, HostFileSync sync,
                 bool& made) {
  std::string temporary = temporary_pattern(path);
  HostFileDescriptor file(::mkstemp(temporary.data()));
  made = static_cast<bool>(file);
  if (!file) return errno;
  int error = 0;
  // mkstemp's 0600 whatever the umask says; fchmod gives the mode the file should have.
  if (!write_all(file.get(), bytes) || ::fchmod(file.get(), mode) != 0) error = errno;
  if (error == 0) error = finish(file, sync);
  if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

// The directory takes no new file: the existing one is written over, through no link and
// never a FIFO's open that waits.
int write_in_place(const std::string& path, std::string_view bytes, HostFileWrite how) {
  HostFileDescriptor file(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file) return errno;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return EINVAL;
  if (how.read_only == ReadOnlyFile::Kept && read_only_host_file(path)) return EACCES;
  int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  // Written from the start and cut after: an old file is not emptied before the new bytes
  // have found room.
  if (!write_all(file.get(), bytes)) return errno;
  if (::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0) return errno;
  return finish(file, how.sync);
}

// The regular file `info` describes already holds exactly `bytes`: writing it again would
// change nothing but its inode and times, and would cost the user's files an fsync each
// time (a render that runs again with the same options writes the same option file).
bool holds_bytes(const std::string& path, const struct stat& info, std::string_view bytes) {
  if (static_cast<size_t>(info.st_size) != bytes.size()) return false;
  HostFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened {};
  if (!file || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
      opened.st_ino != info.st_ino || opened.st_dev != info.st_dev)
    return false;
  std::string held(bytes.size() + 1, '\0');
  size_t got = 0;
  while (got < held.size()) {
    ssize_t n = ::read(file.get(), held.data() + got, held.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got == bytes.size() && std::string_view(held.data(), got) == bytes;
}

}  // namespace

bool read_only_host_file(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ((info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0);
}

int replace_host_file(const std::string& path, std::string_view bytes, HostFileWrite how) {
  struct stat info {};
  mode_t mode = 0;
  bool exists = false;
  bool regular = false;
  if (::lstat(path.c_str(), &info) == 0) {
    exists = true;
    if (S_ISREG(info.st_mode)) {
      if (how.read_only == ReadOnlyFile::Kept && read_only_host_file(path)) return EACCES;
      if (how.same_bytes == SameBytes::Kept && holds_bytes(path, info, bytes)) return 0;
      regular = true;
      mode = info.st_mode & 07777;
    } else if (!S_ISLNK(info.st_mode)) {
      return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    }
  } else if (errno != ENOENT) {
    return errno;
  }
  if (!regular) mode = new_file_mode();
  bool made = false;
  int error = write_beside(path, bytes, mode, how.sync, made);
  if (!made && exists && (error == EACCES || error == EPERM))
    return write_in_place(path, bytes, how);
  return error;
}

}  // namespace pc
