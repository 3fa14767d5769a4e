#pragma once
// The strips of rows a spread render is cut into.
#include <vector>

namespace adapter {

// More strips than slots, so that a slow host holds up the rest by one small strip only.
constexpr int STRIPS_PER_SLOT = 3;

struct Strip {
  int first_row;  // 1-based, inclusive, as POV-Ray's +sr and +er take them
  int last_row;
  bool operator==(const Strip&) const = default;
};

// `rows` rows in min(rows, slots * STRIPS_PER_SLOT) strips from the top down, none shorter
// than one row, their heights differing by one at most. None for no rows.
std::vector<Strip> plan_strips(int rows, int slots);

}  // namespace adapter
