#pragma once
// The strips of rows a spread render is cut into.
#include <vector>

namespace adapter {

struct Strip {
  int first_row;  // 1-based, inclusive, as POV-Ray's +sr and +er take them
  int last_row;
  bool operator==(const Strip&) const = default;
};

// `rows` rows from the top down in strips that shrink as the render goes: each two thirds
// of an even share of the rows still left among `slots` job slots, and none below half an
// even share of all rows (the last one may be shorter). Every strip costs a parse (and any
// photon pass) again, so there are few; the small last ones keep the hosts ending together.
// None for no rows.
std::vector<Strip> plan_strips(int rows, int slots);

}  // namespace adapter
