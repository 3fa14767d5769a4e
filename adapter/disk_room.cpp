/*
 * Compares the bytes free on the file system with the threshold; when statvfs fails, the answer is
 * not full.
 */
#include "adapter/disk_room.h"

#include <sys/statvfs.h>
#include <unistd.h>

namespace adapter {

bool file_system_full(const std::string& directory) {
  struct statvfs room {};
  if (statvfs(directory.c_str(), &room) != 0) return false;
  const unsigned long long blocks = geteuid() == 0 ? room.f_bfree : room.f_bavail;
  return blocks * room.f_frsize < FULL_BELOW_BYTES;
}

}  // namespace adapter
