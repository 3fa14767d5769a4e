#pragma once
// What POV-Ray's statistics say a render cost: the seconds of its parse, photon, radiosity
// and trace phases and the pixels rendered, summed over every render whose statistics were
// fed (one for a render here, one a strip for a spread render).
#include <string>
#include <string_view>

namespace adapter {

struct PovrayTimes {
  double parse = 0;  // parse and bounding, which every strip of a spread render repeats
  double photons = 0;
  double radiosity = 0;
  double trace = 0;
  long pixels = 0;
  int renders = 0;  // statistics blocks seen (their "Trace Time" lines)
  long rays = 0;    // rays traced: a measure of the work that no host's speed changes
};

// Fed POV-Ray's standard error as it comes; keeps a bounded part of each line.
class PovrayTimesFinder {
 public:
  void feed(std::string_view bytes);
  const PovrayTimes& times() const { return times_; }

 private:
  void take_line();

  std::string line_;
  PovrayTimes times_;
};

}  // namespace adapter
