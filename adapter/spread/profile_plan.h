#pragma once
// Strips cut by what a scene's rows cost (its row-cost profile, cost_cache.h), one a job
// slot, each of an expected trace time equal for that slot's measured speed, so that every
// host parses the scene once and all end together. A share of the cost may be left over as
// a few small strips at the bottom for whichever host is free first, so that one host
// slower than its estimate does not hold the whole render back.
#include <array>
#include <vector>

#include "adapter/spread/cost_cache.h"
#include "adapter/spread/strip_plan.h"

namespace adapter {

struct ProfilePlan {
  std::vector<Strip> strips;  // from the top down
  // For each of the first strips, the job slot it is meant for (an index into the speeds
  // given); the strips after them go to any free host.
  std::vector<int> slots;
};

// `rows` rows for job slots of `speeds` (any positive numbers, in proportion), with
// `rest_share` of the cost (0 to 1) left over as `rest_strips` strips for any host. Fewer
// strips when there are fewer rows; none for no rows or no slots.
ProfilePlan plan_profile_strips(int rows, const std::array<double, ROW_BANDS>& bands,
                                const std::vector<double>& speeds, double rest_share = 0,
                                int rest_strips = 0);

// The expected cost (a share of the whole trace) of `strip` of a picture of `rows` rows.
double strip_cost(const std::array<double, ROW_BANDS>& bands, int rows, const Strip& strip);

// What a spread render's strips say the rows cost: each strip's measured `work` (rays)
// spread over its rows as `earlier` spreads it there (evenly without one), as a profile.
// Strips must cover every row once. False when they do not, or measured no work.
bool measured_profile(int rows, const std::vector<Strip>& strips, const std::vector<double>& work,
                      const std::array<double, ROW_BANDS>* earlier,
                      std::array<double, ROW_BANDS>& profile);

}  // namespace adapter
