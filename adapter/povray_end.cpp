#include "adapter/povray_end.h"

#include "adapter/output_lines.h"

namespace adapter {

namespace {

// Of a line, this much is kept: more than the lines looked for.
constexpr size_t LINE_KEPT = 256;

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

bool whole_picture_statistics(std::string_view line) {
  return starts_with(line, "Render Statistics") && line.find("Partial") == std::string_view::npos;
}

void PovrayEndFinder::feed(std::string_view bytes) {
  split_output_lines(bytes, line_, LINE_KEPT, [this] { take_line(); });
}

void PovrayEndFinder::read_line(std::string_view line, PovrayEnd& end) {
  if (whole_picture_statistics(line)) end.finished = true;
  // Written after the pause's prompt, on its line.
  const size_t lost = line.find("X connection to ");
  if (lost != std::string_view::npos && line.find(" broken", lost) != std::string_view::npos)
    end.window_lost = true;
}

void PovrayEndFinder::take_line() {
  read_line(line_, end_);
  line_.clear();
}

PovrayEnd PovrayEndFinder::end() const {
  PovrayEnd end = end_;
  read_line(line_, end);
  return end;
}

}  // namespace adapter
