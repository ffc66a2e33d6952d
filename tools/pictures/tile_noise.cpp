/*
 * Builds periodic gradient noise. Each lattice corner gets a unit gradient whose angle is a hash
 * of its wrapped coordinates, so corners a period apart share one gradient. tile_fbm stacks
 * several of these layers.
 */
#include "tools/pictures/tile_noise.h"

#include <cmath>

#include "tools/pictures/picture_random.h"

namespace {

constexpr double two_pi = 6.283185307179586;

// A quintic ease from 0 to 1 with flat first and second derivatives at both ends, so neighbouring
// cells meet smoothly.
double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

double corner(int ix, int iy, int period, uint32_t seed, double dx, double dy) {
  // This wrap also handles negative coordinates: ix = -1 with period 4 gives 3.
  const int wx = ((ix % period) + period) % period;
  const int wy = ((iy % period) + period) % period;
  const double a = (lattice_hash(wx, wy, seed) & 0xFFFFu) * (two_pi / 65536.0);
  return std::cos(a) * dx + std::sin(a) * dy;
}

}  // namespace

double tile_noise(double x, double y, int period, uint32_t seed) {
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  const int ix = static_cast<int>(fx);
  const int iy = static_cast<int>(fy);
  const double dx = x - fx;
  const double dy = y - fy;
  const double n00 = corner(ix, iy, period, seed, dx, dy);
  const double n10 = corner(ix + 1, iy, period, seed, dx - 1.0, dy);
  const double n01 = corner(ix, iy + 1, period, seed, dx, dy - 1.0);
  const double n11 = corner(ix + 1, iy + 1, period, seed, dx - 1.0, dy - 1.0);
  const double u = fade(dx);
  const double v = fade(dy);
  const double top = n00 + (n10 - n00) * u;
  const double bottom = n01 + (n11 - n01) * u;
  // Gradient noise peaks near ±0.7; scale it to about ±1.
  return (top + (bottom - top) * v) * 1.41;
}

double tile_fbm(double u, double v, int period, int octaves, double gain, uint32_t seed) {
  double sum = 0.0;
  double amp = 1.0;
  double norm = 0.0;
  int p = period;
  for (int o = 0; o < octaves; ++o) {
    // Scaling u by p makes one repeat of u span exactly p cells, and p doubles with the frequency,
    // so every octave still repeats at u = 1; each octave gets its own seed.
    sum += amp * tile_noise(u * p, v * p, p, seed + 101u * static_cast<uint32_t>(o));
    norm += amp;
    amp *= gain;
    p *= 2;
  }
  return sum / norm;
}
