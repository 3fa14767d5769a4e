/*
 * Ray traces the picture one pixel at a time, with no state between calls. render_pixel aims a
 * grid of rays and averages what trace returns; trace picks the nearest of ball, floor and sky,
 * and ball_colour calls it again for the mirror image. Directions must be unit vectors, since the
 * ball test relies on it, and a negative distance means a miss.
 */
#include "scene.h"

#include <cmath>

namespace bmpgen {

namespace {

struct Vec {
  double x, y, z;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The vector must not be zero, or the division yields no usable direction.
Vec unit(Vec a) { return a * (1.0 / std::sqrt(dot(a, a))); }

Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, double s) { return {a.r * s, a.g * s, a.b * s}; }
Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }

constexpr Vec EYE{0.0, 1.5, -5.0};
constexpr Vec LOOK_AT{0.3, 1.0, 0.0};
constexpr double VIEW_HALF_WIDTH = 0.40;  // tan of half the field of view

constexpr Vec BALL_CENTRE{0.35, 1.0, 0.0};
constexpr double BALL_RADIUS = 1.0;
constexpr Rgb BALL_COLOUR{0.90, 0.06, 0.04};
constexpr double BALL_REFLECTION = 0.15;

constexpr Vec LIGHT{-5.0, 7.0, -5.5};
constexpr Rgb LIGHT_COLOUR{1.0, 0.97, 0.9};
constexpr double AMBIENT = 0.22;

constexpr Rgb TILE_LIGHT{1.05, 1.05, 1.05};
constexpr Rgb TILE_DARK{0.0, 0.0, 0.67};
constexpr double TILE_SIZE = 1.4;
constexpr Rgb SKY_TOP{0.33, 0.33, 1.0};
constexpr Rgb SKY_HORIZON{0.33, 1.0, 1.0};
constexpr double HAZE = 0.045;  // per unit of distance

constexpr int SAMPLES = 4;  // per side of a pixel

// Distance along the ray to the ball, or a negative value for a miss.
double hit_ball(Vec origin, Vec dir) {
  const Vec oc = origin - BALL_CENTRE;
  const double b = dot(oc, dir);
  // This is the quadratic for a unit direction, with the factor 2 cancelled. Starting 3 units from
  // the centre and aimed at it, b is -3 and disc is 9 - (9 - 1) = 1, so the hits lie at 2 and 4.
  const double disc = b * b - (dot(oc, oc) - BALL_RADIUS * BALL_RADIUS);
  if (disc < 0) return -1;
  const double root = std::sqrt(disc);
  const double near = -b - root;
  // The far crossing counts only when the near one is behind or at the origin.
  return near > 1e-6 ? near : -b + root > 1e-6 ? -b + root : -1;
}

double hit_floor(Vec origin, Vec dir) {
  // The floor is the plane y = 0. Level and rising rays miss it, which also keeps the division
  // away from zero.
  if (dir.y > -1e-9) return -1;
  return -origin.y / dir.y;
}

Rgb sky(Vec dir) {
  const double t = dir.y < 0 ? 0 : dir.y > 1 ? 1 : dir.y;
  const double s = t * 4 > 1 ? 1 : t * 4;  // blue climbs quickly above the horizon
  return SKY_HORIZON * (1 - s) + SKY_TOP * s;
}

// Multiplies in a loop because the last bits of std::pow can differ between maths libraries.
double power(double v, int n) {
  double result = 1;
  for (int i = 0; i < n; ++i) result *= v;
  return result;
}

double lit(Vec point, Vec normal) {
  const Vec to_light = unit(LIGHT - point);
  const double diffuse = dot(normal, to_light);
  if (diffuse <= 0) return 0;
  // The small step along the normal keeps a point on the ball from shadowing itself through
  // rounding.
  if (hit_ball(point + normal * 1e-4, to_light) > 0) return 0;
  return diffuse;
}

Rgb trace(Vec origin, Vec dir, int depth);

Rgb floor_colour(Vec origin, Vec dir, double t) {
  const Vec p = origin + dir * t;
  // Rounding down rather than towards zero keeps the tiles beside the axes at full width: -0.5
  // lands in column -1, not 0.
  const long column = static_cast<long>(std::floor(p.x / TILE_SIZE));
  const long row = static_cast<long>(std::floor(p.z / TILE_SIZE));
  const bool light = (column + row) % 2 == 0;
  const Rgb tile = light ? TILE_LIGHT : TILE_DARK;
  const double shade = AMBIENT + (1 - AMBIENT) * lit(p, Vec{0, 1, 0});
  const Rgb surface = tile * LIGHT_COLOUR * shade;
  // Rises from 0 towards 1 without reaching it; at distance 20 it is 0.9 / 1.9, about 0.47.
  const double haze = (t * HAZE) / (1 + t * HAZE);
  return surface * (1 - haze) + SKY_HORIZON * haze;
}

Rgb ball_colour(Vec origin, Vec dir, double t, int depth) {
  const Vec p = origin + dir * t;
  const Vec n = unit(p - BALL_CENTRE);
  const double diffuse = lit(p, n);
  Rgb colour = BALL_COLOUR * (AMBIENT + (1 - AMBIENT) * diffuse);
  const Vec reflected = dir - n * (2 * dot(dir, n));
  // A point in shadow or facing away gets no highlight.
  if (diffuse > 0) {
    const double highlight = dot(reflected, unit(LIGHT - p));
    if (highlight > 0) colour = colour + LIGHT_COLOUR * (0.9 * power(highlight, 40));
  }
  // The falling depth bounds the recursion; at 0 the ball shows its own colour without a mirror
  // image.
  if (depth > 0)
    colour = colour * (1 - BALL_REFLECTION) +
             trace(p + n * 1e-4, reflected, depth - 1) * BALL_REFLECTION;
  return colour;
}

Rgb trace(Vec origin, Vec dir, int depth) {
  const double ball = hit_ball(origin, dir);
  const double ground = hit_floor(origin, dir);
  if (ball > 0 && (ground < 0 || ball < ground)) return ball_colour(origin, dir, ball, depth);
  if (ground > 0) return floor_colour(origin, dir, ground);
  return sky(dir);
}

}  // namespace

Rgb render_pixel(int x, int y, int size) {
  const Vec forward = unit(LOOK_AT - EYE);
  const Vec right = unit(cross(Vec{0, 1, 0}, forward));
  const Vec up = cross(forward, right);
  Rgb sum{0, 0, 0};
  for (int sy = 0; sy < SAMPLES; ++sy)
    for (int sx = 0; sx < SAMPLES; ++sx) {
      const double u = ((x + (sx + 0.5) / SAMPLES) / size * 2 - 1) * VIEW_HALF_WIDTH;
      // The sign is turned because y grows downwards in the picture but up points upwards in the
      // scene.
      const double v = (1 - (y + (sy + 0.5) / SAMPLES) / size * 2) * VIEW_HALF_WIDTH;
      sum = sum + trace(EYE, unit(forward + right * u + up * v), 2);
    }
  return sum * (1.0 / (SAMPLES * SAMPLES));
}

}  // namespace bmpgen
