#pragma once
// A host file descriptor owned by one object, and the one write loop for it.
#include <string_view>

namespace pc {

// Closes its descriptor when it goes; -1 holds none.
class HostFileDescriptor {
 public:
  explicit HostFileDescriptor(int fd = -1) : fd_(fd) {}
  ~HostFileDescriptor();
  HostFileDescriptor(const HostFileDescriptor&) = delete;
  HostFileDescriptor& operator=(const HostFileDescriptor&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Hands the descriptor over; this object then holds none.
  int release();
  // Closes it now; false with errno set when close reports an error (a full disk on some
  // file systems shows only here).
  bool close();

 private:
  int fd_;
};

// Writes all of `bytes`, again after a signal interrupts it; false with errno set when a
// write fails (a write of nothing counts as EIO).
bool write_all(int fd, std::string_view bytes);

}  // namespace pc
