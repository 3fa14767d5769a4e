#pragma once
// The runner's DOS session file (see pc/dos/dos_session.h), made for one batch run and named
// to the programs in LMD_SESSION. It lies in a directory of its own that only this user
// may enter, since the programs write it through a temporary file beside it; both are
// removed when the run ends, also when a signal ends it.
#include <string>

namespace runner {

class SessionFile {
 public:
  SessionFile();
  ~SessionFile();
  SessionFile(const SessionFile&) = delete;
  SessionFile& operator=(const SessionFile&) = delete;

  // Empty if no file could be made; `error` says why.
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  std::string directory_;
  std::string path_;
  std::string error_;
};

}  // namespace runner
