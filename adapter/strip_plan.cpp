#include "adapter/strip_plan.h"

#include <algorithm>

namespace adapter {

std::vector<Strip> plan_strips(int rows, int slots) {
  std::vector<Strip> strips;
  if (rows <= 0) return strips;
  const int count = std::clamp(std::max(slots, 1) * STRIPS_PER_SLOT, 1, rows);
  int next = 1;
  for (int i = 0; i < count; ++i) {
    // The first rows % count strips are one row taller.
    const int height = rows / count + (i < rows % count ? 1 : 0);
    strips.push_back({next, next + height - 1});
    next += height;
  }
  return strips;
}

}  // namespace adapter
