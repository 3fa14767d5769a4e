#pragma once
// Which frame of its run POV-Ray is at. Before each frame of an animation POV-Ray 3.7 writes
// "Rendering frame 3 of 8", counted from 1 in the frames it was given (+sf, +ef), with -v as
// with +v. A run that writes no file to watch (-f), or whose output goes elsewhere, is told
// its frame by this.
#include <optional>
#include <string>
#include <string_view>

namespace adapter {

// K of "Rendering frame K of R"; none for any other line.
std::optional<long> parse_frame_banner(std::string_view line);

// The last such line in POV-Ray's standard error, fed as it comes.
class RunFrameFinder {
 public:
  void feed(std::string_view bytes);
  // The frame of the run last announced, the last unended line taken too; 0 before any.
  long frame() const;
  void restart() { *this = RunFrameFinder(); }

 private:
  void take_line();

  std::string line_;
  long frame_ = 0;
};

}  // namespace adapter
