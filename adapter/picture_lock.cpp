#include "adapter/picture_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "pc/files/host_file_descriptor.h"

namespace adapter {

namespace {

std::string lock_name(const std::string& picture) {
  const std::filesystem::path path(picture);
  return (path.parent_path() / ("." + path.filename().native() + ".lmd-lock")).string();
}

std::string this_user() {
  const struct passwd* entry = getpwuid(geteuid());
  return entry ? std::string(entry->pw_name)
               : std::string("uid ").append(std::to_string(geteuid()));
}

// What the holder wrote into the lock file: "process N of user U".
std::string holder(int fd) {
  char text[256];
  const ssize_t got = pread(fd, text, sizeof text - 1, 0);
  std::string said(text, got > 0 ? static_cast<size_t>(got) : 0);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\0')) said.pop_back();
  return said.empty() ? "a process that has not said who it is" : said;
}

// The lock taken on a file that its last holder removed in the meantime guards nothing: the
// next render makes a new one.
bool still_named(int fd, const std::string& path) {
  struct stat held {
  }, named{};
  return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

PictureLock::PictureLock(const std::string& picture) : path_(lock_name(picture)) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A folder where no lock can be made is one where POV-Ray cannot write the picture
    // either: it says so itself.
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // A file system that keeps no locks guards nothing: the render goes on as before.
      if (errno != EWOULDBLOCK) {
        close(fd);
        return;
      }
      refusal_ = "another render has " + picture + " now: " + holder(fd) +
                 "; render it again once that one has ended";
      close(fd);
      return;
    }
    if (still_named(fd, path_)) {
      fd_ = fd;
      const std::string said =
          std::string("process ").append(std::to_string(getpid())) + " of user " + this_user();
      if (ftruncate(fd_, 0) == 0) pc::write_all(fd_, said + "\n");
      return;
    }
    close(fd);
  }
}

void PictureLock::shared_with_children(bool shared) {
  if (fd_ >= 0) fcntl(fd_, F_SETFD, shared ? 0 : FD_CLOEXEC);
}

PictureLock::~PictureLock() {
  if (fd_ < 0) return;
  unlink(path_.c_str());
  close(fd_);
}

}  // namespace adapter
