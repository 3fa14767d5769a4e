/*
 * Cuts rows 1 to `rows` into consecutive strips, sizing each from the rows still left.
 */
#include "adapter/spread/strip_plan.h"

#include <algorithm>

namespace adapter {

namespace {

int rounded_up(int numerator, int denominator) {
  return (numerator + denominator - 1) / denominator;
}

}  // namespace

std::vector<Strip> plan_strips(int rows, int slots) {
  std::vector<Strip> strips;
  slots = std::max(slots, 1);
  const int least = std::max(1, rounded_up(rows, 2 * slots));
  for (int next = 1; next <= rows;) {
    const int left = rows - next + 1;
    // With 100 rows and 2 slots, `least` is 25 and the strips get 34, 25, 25 and 16 rows.
    const int height = std::min(left, std::max(least, rounded_up(2 * left, 3 * slots)));
    strips.push_back({next, next + height - 1});
    next += height;
  }
  return strips;
}

}  // namespace adapter
