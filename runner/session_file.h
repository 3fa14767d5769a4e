#pragma once
// The runner's DOS session file (see pc/dos_session.h): a temporary file made for one
// batch run, named to the programs in LMD_SESSION, and removed when the run ends, also
// when a signal ends it.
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
  std::string path_;
  std::string error_;
};

}  // namespace runner
