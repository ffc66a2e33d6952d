// 131: a pale flower on black. Two rings of five pointed petals, the inner ring turned
// half a step and lying over the outer one; each petal is a glowing white outline with
// faint streaks following its length, and a small crown of stamens sits in the middle.
#include <algorithm>
#include <cmath>

#include "tools/pictures/glow_strokes.h"
#include "tools/pictures/picture_plane.h"
#include "tools/pictures/picture_random.h"
#include "tools/pictures/pictures.h"
#include "tools/pictures/tile_noise.h"

namespace {

constexpr int size = 128;
constexpr double pi = 3.141592653589793;
constexpr double centre = size / 2.0;

struct Petal {
  double angle;    // direction of the petal's axis, radians
  double length;   // from the flower's centre to the tip
  double width;    // widest half-width
  double bend;     // sideways curl of the tip, as a share of the width
  double outline;  // brightness of the outline
  double streaks;  // brightness of the inner streaks
  uint32_t seed;
};

// Half-width at s = 0..1 along the petal: narrow at the base, widest a little before
// half-way, then tapering to a sharp tip.
double half_width(const Petal& p, double s) {
  if (s <= 0.0 || s >= 1.0) return 0.0;
  // A lancet: sides that stay convex up to the point. s^a (1 - s)^b peaks at
  // s = a / (a + b); dividing by that peak makes `width` the widest half-width.
  const double a = 0.8;
  const double b = 0.92;
  const double peak_s = a / (a + b);
  const double peak = std::pow(peak_s, a) * std::pow(1.0 - peak_s, b);
  return p.width * std::pow(s, a) * std::pow(1.0 - s, b) / peak;
}

double axis_offset(const Petal& p, double s) { return p.bend * p.width * s * s; }

// The petal's light, drawn over what lies behind it: the petal hides part of the light
// behind (it is a pale, half-transparent leaf) and adds its own outline and streaks.
// Outlines go to their own layer (they get a glow later); those of the petals behind
// show faintly through this one.
void draw_petal(Plane& light, Plane& outline_layer, const Petal& p) {
  const double ca = std::cos(p.angle);
  const double sa = std::sin(p.angle);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - centre;
      const double dy = y + 0.5 - centre;
      const double u = dx * ca + dy * sa;
      const double s = u / p.length;
      if (s < -0.1 || s > 1.12) continue;
      const double v = -dx * sa + dy * ca - axis_offset(p, std::clamp(s, 0.0, 1.0));
      const double w = half_width(p, s);
      // Distance to the outline across the petal, corrected for the outline's slope.
      const double ds = 1e-3;
      const double slope = (half_width(p, s + ds) - half_width(p, s - ds)) / (2.0 * ds * p.length);
      double d = (std::abs(v) - w) / std::sqrt(1.0 + slope * slope);
      if (s > 0.985) d = std::hypot(u - p.length, v);  // round off the point itself
      if (s < 0.0) d = std::hypot(u, v);
      const double inside = std::clamp(0.5 - d / 1.2, 0.0, 1.0);

      const double rise = std::clamp(s * 1.4, 0.0, 1.0);  // outlines fade into the heart
      const double edge = p.outline * (0.45 + 0.55 * rise) * std::exp(-d * d / (2.0 * 0.55 * 0.55));
      float& line = outline_layer.at(x, y);
      line = static_cast<float>(line * (1.0 - 0.7 * inside) + edge);

      float& here = light.at(x, y);
      here *= static_cast<float>(1.0 - 0.62 * inside);  // the petal veils what is behind it
      if (inside <= 0.0 || w <= 0.0) continue;

      // Streaks: thin lines that run from the base toward the tip at fixed fractions
      // of the width, so they follow the petal's curve and meet near both ends.
      const double q = v / w;  // -1..1 across the petal
      double streak = 0.0;
      for (int k = -3; k <= 3; ++k) {
        const double f = k * 0.25 + 0.05 * tile_noise(k * 1.7, 0.5, 8, p.seed);
        const double across = (q - f) * w;
        const double sigma = 0.45 + 0.25 * (1.0 - std::abs(f));
        const double reach =
            0.62 + 0.28 * (1.0 - std::abs(f)) + 0.08 * tile_noise(k * 2.3, 3.1, 8, p.seed + 7);
        const double along =
            std::clamp((s - 0.12) / 0.1, 0.0, 1.0) * std::clamp((reach - s) / 0.18, 0.0, 1.0);
        const double flicker = 0.75 + 0.25 * tile_noise(s * 9.0, k * 3.3, 16, p.seed + 11);
        streak += along * flicker * std::exp(-across * across / (2.0 * sigma * sigma));
      }
      // A faint sheen that gathers toward the rim and the outer half.
      const double rim = std::exp(-std::max(0.0, -d) / 3.5) * (0.3 + 0.7 * rise);
      here += static_cast<float>(inside * (p.streaks * streak + 0.075 * rim + 0.02 * rise));
    }
  }
}

}  // namespace

RgbBytes draw_flower() {
  PictureRandom random(131);
  Plane light(size, size);
  Plane outlines(size, size);

  // Outer ring first, then the inner ring over it, turned by half a petal.
  const double start = -pi / 2.0;
  for (int ring = 0; ring < 2; ++ring) {
    for (int i = 0; i < 5; ++i) {
      Petal p{};
      p.angle = start + (i + 0.5 * ring) * (2.0 * pi / 5.0) + random.range(-0.05, 0.05);
      p.length = (ring == 0 ? 49.0 : 41.0) + random.range(-1.2, 1.2);
      p.width = (ring == 0 ? 17.5 : 11.5) + random.range(-0.8, 0.8);
      p.bend = random.range(-0.05, 0.05);
      p.outline = ring == 0 ? 0.82 : 0.95;
      p.streaks = ring == 0 ? 0.16 : 0.2;
      p.seed = static_cast<uint32_t>(random.next());
      draw_petal(light, outlines, p);
    }
  }

  // The heart: a soft glow, a crown of stamens on fine filaments.
  const StrokePoint c{centre, centre};
  add_spot(light, c, 3.0, 0.45);
  for (int i = 0; i < 11; ++i) {
    const double a = start + i * (2.0 * pi / 11.0) + random.range(-0.1, 0.1);
    const double r = 6.5 + random.range(-0.8, 1.2);
    const StrokePoint tip{centre + r * std::cos(a), centre + r * std::sin(a)};
    add_line(light, c, tip, 0.4, 0.25, 0.45);
    add_spot(light, tip, 0.7, 0.75);
  }

  // Outlines with a two-stage glow around them.
  add_scaled(light, outlines, 1.0f);
  add_scaled(light, blurred(outlines, 1.6f, PlaneEdge::black), 0.55f);
  add_scaled(light, blurred(outlines, 4.5f, PlaneEdge::black), 0.35f);

  lift_black(light, 0.012f);
  soft_clip(light, 0.8f);
  for (float& x : light.v) x *= 250.0f / 255.0f;  // the brightest white is about 250
  for (int i = 0; i < size; ++i) {
    light.at(i, 0) = light.at(i, size - 1) = light.at(0, i) = light.at(size - 1, i) = 0.0f;
  }
  return grey_rgb(light);
}
