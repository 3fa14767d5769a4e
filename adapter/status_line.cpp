/*
 * Decides whether one line of POV-Ray's output reports progress, and which phase it belongs to.
 * parse_status_line drops leading spaces, sends "Rendered " lines to rendered() for their pixel
 * counts, and matches other lines by prefix against BANNERS, which yields a phase alone. An empty
 * result tells StatusFilter to treat the line as ordinary text.
 */
#include "adapter/status_line.h"

#include <charconv>

namespace adapter {

namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Reads a whole number at the front of `text` and moves past it.
bool take_number(std::string_view& text, int64_t& value) {
  // from_chars needs no terminating zero, so it can read inside a view. A number too large for
  // int64_t is an error, and `text` then stays where it was.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

// Moves on only after a match, so a chain of takes joined by && stops at the first part that
// differs.
bool take(std::string_view& text, std::string_view word) {
  if (!starts_with(text, word)) return false;
  text.remove_prefix(word.size());
  return true;
}

// "Rendered 1024 of 38400 pixels (2%)"; a percentage is worked out when the line has none.
std::optional<StatusLine> rendered(std::string_view text) {
  StatusLine line{Phase::rendering};
  if (!take(text, "Rendered ") || !take_number(text, line.pixels_done) || !take(text, " of ") ||
      !take_number(text, line.pixels_total) || !take(text, " pixels"))
    return std::nullopt;
  // For 1024 of 38400 without a percentage, 102400 / 38400 gives 2. A total of 0 skips the
  // division and leaves percent at its default.
  int64_t percent = 0;
  if (take(text, " (") && take_number(text, percent))
    line.percent = static_cast<int>(percent);
  else if (line.pixels_total > 0)
    line.percent = static_cast<int>(line.pixels_done * 100 / line.pixels_total);
  return line;
}

struct Banner {
  std::string_view text;
  Phase phase;
};

// No entry is a prefix of another, so their order doesn't affect the result.
constexpr Banner BANNERS[] = {
    {"==== [Parsing...]", Phase::parsing},
    {"==== [Rendering...]", Phase::rendering},
    {"Parsing ", Phase::parsing},
    {"Performing radiosity pretrace", Phase::pretrace},
    {"Radiosity pretrace", Phase::pretrace},
    {"Photon Tracing", Phase::photons},
    {"Building Photon", Phase::photons},
};

}  // namespace

std::optional<StatusLine> parse_status_line(std::string_view line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  if (starts_with(line, "Rendered ")) return rendered(line);
  for (const Banner& banner : BANNERS)
    if (starts_with(line, banner.text)) return StatusLine{banner.phase};
  return std::nullopt;
}

const char* phase_name(Phase phase) {
  switch (phase) {
    case Phase::parsing:
      return "parsing";
    case Phase::pretrace:
      return "pretrace";
    case Phase::photons:
      return "photons";
    case Phase::rendering:
      return "rendering";
  }
  // Reached only by a value outside the enumerators above; StatusFilter::bar builds a std::string
  // from the result, so it must not be null.
  return "";
}

}  // namespace adapter
