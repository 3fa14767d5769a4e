/*
 * Turns one colour into a palette index by trying each allowed pair of entries at 65 mixing steps
 * and keeping the cheapest. Nothing is kept between calls, so a pixel depends only on its
 * arguments.
 */
#include "dither.h"

namespace bmpgen {

namespace {

// The 8x8 Bayer matrix: thresholds 0..63 spread as evenly as they can be.
constexpr int BAYER[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};
constexpr int LEVELS = 64;
// Mixing two far-apart colours gives a coarse, noisy pattern: pay for the distance.
constexpr double SPREAD_PENALTY = 0.5;

double square(double v) { return v * v; }

double distance2(const Rgb& a, const Rgb& b) {
  return square(a.r - b.r) * 0.30 + square(a.g - b.g) * 0.45 + square(a.b - b.b) * 0.25;
}

Rgb mix(const Rgb& a, const Rgb& b, double t) {
  return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

}  // namespace

uint8_t dither(const Rgb& colour, int x, int y, const std::array<Rgb6, 16>& palette,
               uint16_t allowed) {
  double best_error = 1e9;
  int best_a = 0, best_b = 0, best_level = 0;
  // Starting b at a lets a colour pair with itself, which is how a single plain colour competes.
  for (int a = 0; a < 16; ++a)
    for (int b = a; b < 16; ++b) {
      if (!(allowed >> a & 1) || !(allowed >> b & 1)) continue;
      const Rgb ca = to_unit(palette[a]), cb = to_unit(palette[b]);
      const double spread = distance2(ca, cb);
      for (int level = 0; level <= LEVELS; ++level) {
        // The penalty is zero at both ends and largest at level 32, where 32 * 32 / 4096 gives a
        // quarter of the weighted spread.
        const double error =
            distance2(colour, mix(ca, cb, static_cast<double>(level) / LEVELS)) +
            spread * SPREAD_PENALTY * (level * (LEVELS - level)) / (LEVELS * LEVELS);
        if (error < best_error) {
          best_error = error;
          best_a = a;
          best_b = b;
          best_level = level;
        }
      }
    }
  // Level 0 never picks b and level 64 always does; level 16 picks it in 16 of 64 cells.
  return static_cast<uint8_t>(BAYER[y % 8][x % 8] < best_level ? best_b : best_a);
}

}  // namespace bmpgen
