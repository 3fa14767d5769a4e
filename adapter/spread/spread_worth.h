#pragma once
// Whether spreading a render pays. Every strip pays POV-Ray's start, the parse and any photon
// pass again, and each host its connection; only the trace divides among the hosts. A small
// picture traces in about that time, so it is rendered here. LMD_SPREAD=always spreads every
// render that can be spread (LMD_SPREAD=auto, or unset, decides by the size).
#include <string>
#include <string_view>

namespace adapter {

// Pixels below which a render is not spread unless LMD_SPREAD=always: 640x480.
constexpr long SPREAD_LEAST_PIXELS = 640L * 480L;

// Empty when the render is to be spread; else why not, one line for the user. A bad
// `setting` adds a line about it to `notes` and counts as auto.
std::string reason_not_to_spread(int width, int height, std::string_view setting,
                                 std::string& note);

}  // namespace adapter
