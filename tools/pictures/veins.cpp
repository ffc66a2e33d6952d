// 151: blue electric veins. A deep navy ground covered by a tangle of thin glowing
// threads from blue to bright cyan, denser and brighter in patches. The threads are the
// ridges of repeating noise at several scales, so the picture fills its square to the
// edges and joins itself where it repeats.
#include <algorithm>
#include <cmath>

#include "tools/pictures/picture_plane.h"
#include "tools/pictures/pictures.h"
#include "tools/pictures/tile_noise.h"

namespace {

constexpr int size = 256;

// Thin bright lines where the noise crosses zero.
double ridge(double u, double v, int period, uint32_t seed, double sharpness) {
  const double wx = tile_fbm(u, v, period / 2 > 0 ? period / 2 : 1, 2, 0.5, seed + 1);
  const double wy = tile_fbm(u, v, period / 2 > 0 ? period / 2 : 1, 2, 0.5, seed + 2);
  const double n = tile_fbm(u + 0.18 * wx, v + 0.18 * wy, period, 3, 0.5, seed);
  return std::exp(-sharpness * std::abs(n));
}

}  // namespace

RgbBytes draw_veins() {
  Plane threads(size, size);
  Plane patches(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double u = (x + 0.5) / size;
      const double v = (y + 0.5) / size;
      const double big = ridge(u, v, 3, 151, 26.0);
      const double mid = ridge(u, v, 5, 251, 30.0);
      const double fine = ridge(u, v, 9, 351, 36.0);
      const double hair = ridge(u, v, 14, 551, 44.0);
      const double patch = 0.5 + 0.5 * tile_fbm(u, v, 2, 3, 0.55, 451);
      patches.at(x, y) = static_cast<float>(patch);
      const double p = std::clamp((patch - 0.25) / 0.6, 0.0, 1.0);
      threads.at(x, y) =
          static_cast<float>(big * (0.55 + 0.6 * p) + mid * (0.25 + 0.55 * p) +
                             fine * (0.1 + 0.45 * p * p) + hair * (0.06 + 0.3 * p * p));
    }
  }
  Plane glow = blurred(threads, 2.2f, PlaneEdge::wrapped);
  Plane haze = blurred(threads, 7.0f, PlaneEdge::wrapped);

  Plane r(size, size), g(size, size), b(size, size);
  for (size_t i = 0; i < threads.v.size(); ++i) {
    const double core = threads.v[i];
    // The faintest haze is dropped, so open ground shows the plain navy.
    const double light = std::max(0.0, core + 0.9 * glow.v[i] + 0.6 * haze.v[i] - 0.04);
    // Blue rises first, then green, then a touch of red for the hottest cyan.
    const double e = 1.0 - std::exp(-1.3 * light);
    const double hot = std::clamp((core - 0.45) / 0.6, 0.0, 1.0);
    const double red = 1.0 + 44.0 * std::clamp(0.55 * e * e + 0.5 * hot, 0.0, 1.0);
    const double green = 5.0 + 234.0 * std::clamp(0.95 * e * e + 0.25 * hot, 0.0, 1.0);
    const double blue = 46.0 + 196.0 * std::clamp(1.2 * e + 0.1 * hot, 0.0, 1.0);
    r.v[i] = static_cast<float>(red / 255.0);
    g.v[i] = static_cast<float>(green / 255.0);
    b.v[i] = static_cast<float>(blue / 255.0);
  }
  return colour_rgb(r, g, b);
}
