#pragma once
// POV-Ray 3.7 begins every run of a user without a configuration file of their own with
// "povray: cannot open the user configuration file ~/.povray/3.7/povray.conf: No such file or
// directory". The file is optional (the system's one holds the settings), and the only way to
// make the line go away at its source would be to make that file in the user's home or to run
// POV-Ray with another HOME, which changes its file permissions. So the adapter drops just that
// first line, when the file is missing; any other reason (a file it cannot read) still shows.
#include <string>
#include <string_view>

namespace adapter {

class ConfigNotice {
 public:
  // The bytes of POV-Ray's standard error as they came; returns those to pass on.
  std::string feed(std::string_view bytes);
  // The end of the output: what is still held.
  std::string finish();

 private:
  std::string held_;
  bool decided_ = false;
};

}  // namespace adapter
