/*
 * Picks the frame number out of POV-Ray's banner lines, from one line or from output that arrives
 * in pieces cut anywhere.
 */
#include "adapter/frame_banner.h"

#include <charconv>

#include "adapter/output_lines.h"

namespace adapter {

namespace {

constexpr size_t LINE_KEPT = 64;

bool take_count(std::string_view& text, long& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts a minus sign, so the range test refuses negative counts as well as 0; a
  // number too large for long is an error.
  if (error != std::errc{} || end == text.data() || value < 1) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

}  // namespace

std::optional<long> parse_frame_banner(std::string_view line) {
  constexpr std::string_view HEAD = "Rendering frame ";
  if (line.substr(0, HEAD.size()) != HEAD) return std::nullopt;
  line.remove_prefix(HEAD.size());
  long frame = 0, frames = 0;
  if (!take_count(line, frame) || line.substr(0, 4) != " of ") return std::nullopt;
  line.remove_prefix(4);
  // "Rendering frame 3 of 8" gives 3; "9 of 8" or text after the total gives none.
  if (!take_count(line, frames) || !line.empty() || frame > frames) return std::nullopt;
  return frame;
}

void RunFrameFinder::feed(std::string_view bytes) {
  split_output_lines(bytes, line_, LINE_KEPT, [this] { take_line(); });
}

void RunFrameFinder::take_line() {
  if (std::optional<long> frame = parse_frame_banner(line_)) frame_ = *frame;
  line_.clear();
}

long RunFrameFinder::frame() const {
  // Works on a copy, so the unended line stays in line_ for the next feed to complete.
  RunFrameFinder ended = *this;
  ended.take_line();
  return ended.frame_;
}

}  // namespace adapter
