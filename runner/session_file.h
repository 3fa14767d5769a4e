#pragma once
// The runner's DOS session file (see pc/dos/dos_session.h), made for one batch run and named
// to the programs in LMD_SESSION. It lies in a directory of its own that only this user
// may enter (made by the one rule of pc/files/temporary_place.h), since the programs write it
// through a temporary file beside it; both are removed when the run ends, also when a signal ends
// it.
#include <string>

namespace runner {

class SessionFile {
 public:
  SessionFile();
  ~SessionFile();
  SessionFile(const SessionFile&) = delete;
  SessionFile& operator=(const SessionFile&) = delete;

  // Empty if no file could be made; `error` says why in one line.
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }
  // Where its directory lies (pc/files/temporary_place.h), and one line when that is not
  // the first place of the rule.
  const std::string& place() const { return place_; }
  const std::string& note() const { return note_; }

 private:
  std::string directory_;
  std::string place_;
  std::string note_;
  std::string path_;
  std::string error_;
};

}  // namespace runner
