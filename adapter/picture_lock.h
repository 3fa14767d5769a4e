#pragma once
// One render at a time a picture. A render holds an flock on a hidden file beside its picture
// (.NAME.lmd-lock) for as long as it runs; a second render of the same picture, from another
// session in the same folder, finds it held and says whose it is, so that it never renders
// over, nor continues, a render that is still running. The kernel lets go of the lock when
// the holder and the POV-Ray it started end in any way (SIGKILL too), so a file left behind
// blocks nobody; the holder removes it at its end.
#include <string>

namespace adapter {

class PictureLock {
 public:
  // Takes the lock of `picture` (a host path) at once, or finds it held.
  explicit PictureLock(const std::string& picture);
  ~PictureLock();  // the lock file removed, the lock let go
  PictureLock(const PictureLock&) = delete;
  PictureLock& operator=(const PictureLock&) = delete;

  // Empty when the lock is ours; else one line: another render has the picture, and whose
  // it is (process and user).
  const std::string& refusal() const { return refusal_; }

 private:
  std::string path_;
  int fd_ = -1;
  std::string refusal_;
};

}  // namespace adapter
