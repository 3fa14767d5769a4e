#pragma once
// One render at a time a picture. A render holds an flock on a hidden file beside its picture
// (.NAME.lmd-lock) for as long as it runs; a second render of the same picture, from another
// session in the same folder, finds it held and says whose it is, so that it never renders
// over, nor continues, a render that is still running. The kernel lets go of the lock when
// the holder ends in any way (SIGKILL too), so a file left behind blocks nobody; the holder
// removes it at its end. A POV-Ray rendering here holds it too (see shared_with_children).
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

  // Whether programs started from now on hold the lock as well: a POV-Ray that is still
  // ending after its adapter was killed then keeps the next render from its state until it
  // has ended. Not so for the helpers of a spread render, which may linger.
  void shared_with_children(bool shared);

 private:
  std::string path_;
  int fd_ = -1;
  std::string refusal_;
};

}  // namespace adapter
