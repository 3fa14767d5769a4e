/*
 * Gives each descriptor a single owner and writes byte ranges in full.
 */
#include "pc/files/host_file_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace pc {

HostFileDescriptor::~HostFileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int HostFileDescriptor::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

bool HostFileDescriptor::close() {
  // Released first, so the destructor does not close the same number again.
  int fd = release();
  return fd < 0 || ::close(fd) == 0;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    // A write may take fewer bytes than asked: after 3 of 10, the loop goes on with 7.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace pc
