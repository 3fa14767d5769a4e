#pragma once
// What one line of POV-Ray's status output says about its progress. POV-Ray 3.7 writes
// its status to standard error; progress lines end with a carriage return so that a
// terminal shows them in place, everything else with a line end.
#include <cstdint>
#include <optional>
#include <string_view>

namespace adapter {

enum class Phase { parsing, pretrace, photons, rendering };

struct StatusLine {
  Phase phase;
  int percent = -1;          // -1: not known
  int64_t pixels_done = -1;  // rendering only
  int64_t pixels_total = -1;
  bool operator==(const StatusLine&) const = default;
};

// The progress a line reports: "Rendered 1024 of 38400 pixels (2%)", "Parsing 12K tokens",
// "Performing radiosity pretrace: ...", "Photon Tracing...", the "==== [Parsing...] ===="
// banners. None for every other line (warnings, errors, options, statistics).
std::optional<StatusLine> parse_status_line(std::string_view line);

const char* phase_name(Phase phase);

}  // namespace adapter
