#include "adapter/spread/spread_worth.h"

namespace adapter {

std::string reason_not_to_spread(int width, int height, std::string_view setting,
                                 std::string& note) {
  if (setting == "always") return {};
  if (!setting.empty() && setting != "auto")
    note = "LMD_SPREAD is '" + std::string(setting) + "', not always or auto: taken as auto";
  if (long(width) * long(height) >= SPREAD_LEAST_PIXELS) return {};
  return std::to_string(width) + "x" + std::to_string(height) +
         " renders faster here than spread (below 640x480 POV-Ray's start and parse on every "
         "host cost more than the trace they share; LMD_SPREAD=always spreads it)";
}

}  // namespace adapter
