#pragma once
// Whether spreading a render pays. Every strip pays POV-Ray's start, the parse and any photon
// pass again, and each host its connection; only the trace divides among the hosts. With the
// costs of an earlier render of the scene (cost_cache.h), both ways are estimated: here, the
// start, the parse and the trace; spread, each host's strips' parse and what a strip adds over
// that host list, plus the trace divided among the hosts, plus for a radiosity scene the one
// pass here over the whole picture (which costs about a render here). Without such costs a
// picture under 640x480 is rendered here: its trace is about as short as the start and the
// parse. LMD_SPREAD=always spreads every render that can be spread, never renders every one
// here, and auto (or unset) decides.
#include <optional>
#include <string>
#include <string_view>

#include "adapter/spread/cost_cache.h"

namespace adapter {

// Pixels below which a render without recorded costs is not spread: 640x480.
constexpr long SPREAD_LEAST_PIXELS = 640L * 480L;

// A spread render must be estimated at least this much faster than one here.
constexpr double SPREAD_LEAST_GAIN = 0.1;

// What a strip adds over a host list not measured yet: about what one added over ssh in the
// benchmarks (bench/README.md).
constexpr double UNMEASURED_STRIP_SECONDS = 0.8;

// What is known of a render before it is started.
struct SpreadCase {
  int width = 0, height = 0;
  int threads = 1;                 // POV-Ray's threads for it here
  int strips = 1;                  // how many it would be cut into
  int hosts = 1;                   // different hosts
  int slots = 1;                   // jobs they run at once together
  std::optional<SceneCost> scene;  // the scene's last render
  std::optional<HostsCost> list;   // the host list's last spread render
};

struct SpreadEstimate {
  double here = 0;  // seconds
  double spread = 0;
};

// Only for a case with a scene record.
SpreadEstimate estimate_spread(const SpreadCase& render);

// Empty when the render is to be spread; else why not, one line for the user. A bad
// `setting` puts a line about it into `note` and counts as auto.
std::string reason_not_to_spread(const SpreadCase& render, std::string_view setting,
                                 std::string& note);

}  // namespace adapter
