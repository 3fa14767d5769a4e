#include "adapter/spread/profile_plan.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace adapter {

namespace {

// The cost of rows [0, y) of `rows` (y may be fractional): each band spread evenly over its
// part of the rows.
double cost_above(const std::array<double, ROW_BANDS>& bands, int rows, double y) {
  const double band_rows = double(rows) / double(ROW_BANDS);
  double cost = 0;
  for (size_t b = 0; b < ROW_BANDS; ++b) {
    const double top = double(b) * band_rows;
    const double covered = std::clamp(y - top, 0.0, band_rows);
    cost += bands[b] * covered / band_rows;
  }
  return cost;
}

// The row boundary (0..rows) at which the cost above reaches `target`, to the nearer row.
int boundary_at(const std::array<double, ROW_BANDS>& bands, int rows, double target) {
  int y = 0;
  while (y < rows && cost_above(bands, rows, y + 1) < target) ++y;
  if (y < rows && cost_above(bands, rows, y + 1) - target < target - cost_above(bands, rows, y))
    ++y;
  return y;
}

}  // namespace

double strip_cost(const std::array<double, ROW_BANDS>& bands, int rows, const Strip& strip) {
  return cost_above(bands, rows, strip.last_row) - cost_above(bands, rows, strip.first_row - 1);
}

ProfilePlan plan_profile_strips(int rows, const std::array<double, ROW_BANDS>& bands,
                                const std::vector<double>& speeds, double rest_share,
                                int rest_strips) {
  ProfilePlan plan;
  const double total_speed = std::accumulate(speeds.begin(), speeds.end(), 0.0);
  if (rows <= 0 || speeds.empty() || !(total_speed > 0)) return plan;
  rest_share = rest_strips > 0 ? std::clamp(rest_share, 0.0, 1.0) : 0;
  // The targets of the cumulative cost at each strip's lower edge.
  std::vector<double> targets;
  std::vector<int> owners;
  double reached = 0;
  for (size_t slot = 0; slot < speeds.size(); ++slot) {
    reached += (1 - rest_share) * std::max(0.0, speeds[slot]) / total_speed;
    targets.push_back(reached);
    owners.push_back(int(slot));
  }
  for (int i = 1; i <= rest_strips && rest_share > 0; ++i) {
    targets.push_back(1 - rest_share + rest_share * i / rest_strips);
    owners.push_back(-1);
  }
  targets.back() = 1;
  int top = 0;
  for (size_t i = 0; i < targets.size() && top < rows; ++i) {
    // Each strip at least one row, leaving one for each strip after it where there are rows.
    const int later = int(targets.size() - i - 1);
    int bottom = i + 1 == targets.size() ? rows : boundary_at(bands, rows, targets[i]);
    bottom = std::clamp(bottom, top + 1, std::max(top + 1, rows - later));
    plan.strips.push_back({top + 1, bottom});
    if (owners[i] >= 0) plan.slots.push_back(owners[i]);
    top = bottom;
  }
  // Pinned strips come first; a plan with fewer strips than slots pins only those it has.
  return plan;
}

bool measured_profile(int rows, const std::vector<Strip>& strips, const std::vector<double>& work,
                      const std::array<double, ROW_BANDS>* earlier,
                      std::array<double, ROW_BANDS>& profile) {
  if (rows <= 0 || strips.size() != work.size()) return false;
  std::array<double, ROW_BANDS> even;
  even.fill(1.0 / double(ROW_BANDS));
  const std::array<double, ROW_BANDS>& shape = earlier ? *earlier : even;
  std::vector<int> covered(size_t(rows), 0);
  profile.fill(0);
  const double band_rows = double(rows) / double(ROW_BANDS);
  for (size_t s = 0; s < strips.size(); ++s) {
    const Strip& strip = strips[s];
    if (strip.first_row < 1 || strip.last_row > rows || strip.first_row > strip.last_row ||
        !(work[s] >= 0))
      return false;
    for (int r = strip.first_row; r <= strip.last_row; ++r) ++covered[size_t(r - 1)];
    const double expected = strip_cost(shape, rows, strip);
    const double top = strip.first_row - 1, bottom = strip.last_row;
    for (size_t b = 0; b < ROW_BANDS; ++b) {
      const double band_top = double(b) * band_rows;
      const double overlap =
          std::max(0.0, std::min(bottom, band_top + band_rows) - std::max(top, band_top));
      if (overlap <= 0) continue;
      const double share =
          expected > 0 ? shape[b] * overlap / band_rows / expected : overlap / (bottom - top);
      profile[b] += work[s] * share;
    }
  }
  if (std::any_of(covered.begin(), covered.end(), [](int n) { return n != 1; })) return false;
  const double sum = std::accumulate(profile.begin(), profile.end(), 0.0);
  if (!(sum > 0)) return false;
  for (double& band : profile) band /= sum;
  return true;
}

}  // namespace adapter
