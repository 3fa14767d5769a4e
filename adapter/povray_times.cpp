/*
 * Adds up what POV-Ray's statistics report: the fed bytes are cut into lines, and each line is
 * matched by its heading and added to the totals. Nothing resets the totals, so several renders
 * fed to one finder are summed. A figure that cannot be read adds 0.
 */
#include "adapter/povray_times.h"

#include <algorithm>
#include <charconv>

#include "adapter/output_lines.h"

namespace adapter {

namespace {

// Longer than any statistics line.
constexpr size_t LINE_KEPT = 256;

// The seconds of a line "  Trace Time:  0 hours  0 minutes  1 seconds (0.524 seconds)";
// 0 for "No photons" and the like.
double phase_seconds(std::string_view line) {
  const size_t open = line.rfind('(');
  if (open == std::string_view::npos) return 0;
  double seconds = 0;
  const char* begin = line.data() + open + 1;
  auto [end, error] = std::from_chars(begin, line.data() + line.size(), seconds);
  // What follows the number must be exactly " seconds)": "(0.524 seconds)" gives 0.524, any other
  // ending 0.
  if (error != std::errc{} || std::string_view(end, line.data() + line.size() - end) != " seconds)")
    return 0;
  return seconds >= 0 ? seconds : 0;
}

// The number after "Pixels:" in "Pixels:   19200   Samples: ...", or after "Rays:".
long leading_count(std::string_view rest) {
  // from_chars skips no blanks itself, and stops at the first character that is no digit.
  const size_t digit = rest.find_first_not_of(' ');
  if (digit == std::string_view::npos) return 0;
  long pixels = 0;
  std::from_chars(rest.data() + digit, rest.data() + rest.size(), pixels);
  return pixels > 0 ? pixels : 0;
}

}  // namespace

void PovrayTimesFinder::feed(std::string_view bytes) {
  split_output_lines(bytes, line_, LINE_KEPT, [this] { take_line(); });
}

void PovrayTimesFinder::take_line() {
  std::string_view line = line_;
  // On a blank line the search gives npos; min turns that into the line's length, which
  // remove_prefix can take.
  line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  const auto starts = [&line](std::string_view head) {
    return line.substr(0, head.size()) == head;
  };
  if (starts("Parse Time:") || starts("Bounding Time:"))
    times_.parse += phase_seconds(line);
  else if (starts("Photon Time:"))
    times_.photons += phase_seconds(line);
  else if (starts("Radiosity Time:"))
    times_.radiosity += phase_seconds(line);
  else if (starts("Trace Time:")) {
    times_.trace += phase_seconds(line);
    ++times_.renders;
  } else if (starts("Pixels:"))
    times_.pixels += leading_count(line.substr(7));
  else if (starts("Rays:"))
    times_.rays += leading_count(line.substr(5));
  // Cleared last, because `line` is a view into it.
  line_.clear();
}

}  // namespace adapter
