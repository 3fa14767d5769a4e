/*
 * Opens a file, checks the open descriptor rather than the path, and reads it to the end in
 * blocks. Failures to open travel through errno, which read_host_file() turns into a message.
 */
#include "pc/files/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/files/host_file_descriptor.h"

namespace pc {

int open_regular_file(const char* path) {
  // O_NONBLOCK keeps open() from waiting for a FIFO's writer; a regular file then reads
  // as usual once the flag is cleared.
  HostFileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!file) return -1;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return -1;
  if (!S_ISREG(info.st_mode)) {
    // fstat() succeeded, so errno is set by hand; read_host_file() knows this case by EINVAL.
    errno = EINVAL;
    return -1;
  }
  int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return -1;
  return file.release();
}

bool read_host_file(const std::string& path, std::string& text, std::string& error) {
  HostFileDescriptor file(open_regular_file(path.c_str()));
  if (!file) {
    error = errno == EINVAL ? "not a file" : std::strerror(errno);
    return false;
  }
  // Cleared only after the open: a failed open leaves the caller's text alone, while a failed read
  // leaves the part read so far.
  text.clear();
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "cannot read it";
      return false;
    }
    if (got == 0) return true;
    text.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace pc
