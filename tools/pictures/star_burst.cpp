// 139: a white star burst on black. A bright eight-pointed star in the middle, thin
// spokes out to five smaller four-pointed sparkles (upper left, upper right, left,
// right, bottom), a spray of faint thin rays from every one of them, all in a soft glow.
#include <algorithm>
#include <cmath>

#include "tools/pictures/glow_strokes.h"
#include "tools/pictures/picture_plane.h"
#include "tools/pictures/picture_random.h"
#include "tools/pictures/pictures.h"

namespace {

constexpr int size = 128;
constexpr double pi = 3.141592653589793;

// Faint rays streaking out of a point in every direction, each dimming to nothing at
// its tip. They start a little way out, so that their roots do not pile up into one
// blinding blot over the star's own core.
void spray_rays(Plane& p, PictureRandom& random, StrokePoint from, int count, double root,
                double shortest, double longest, double brightest) {
  for (int i = 0; i < count; ++i) {
    const double a = random.range(0.0, 2.0 * pi);
    const double start = root * random.range(0.7, 1.3);
    const double len = shortest + (longest - shortest) * std::pow(random.unit(), 1.6);
    const double level = brightest * random.range(0.35, 1.0);
    const StrokePoint base{from.x + start * std::cos(a), from.y + start * std::sin(a)};
    const StrokePoint tip{from.x + len * std::cos(a), from.y + len * std::sin(a)};
    add_line(p, base, tip, random.range(0.32, 0.5), level, 0.0);
  }
}

}  // namespace

RgbBytes draw_star_burst() {
  PictureRandom random(139);
  Plane light(size, size);
  const StrokePoint centre{64.0, 64.0};
  const StrokePoint sparkles[5] = {
      {31.0, 30.0},   // upper left
      {99.0, 27.0},   // upper right
      {17.5, 67.0},   // left
      {110.5, 62.0},  // right
      {63.0, 109.5},  // bottom
  };

  // Rays first, underneath everything.
  spray_rays(light, random, centre, 150, 4.0, 14.0, 56.0, 0.24);
  for (const StrokePoint& s : sparkles) spray_rays(light, random, s, 34, 2.0, 6.0, 22.0, 0.2);

  // Spokes: bright at the middle star, thinning as they reach each sparkle.
  for (const StrokePoint& s : sparkles) {
    add_line(light, centre, s, 0.5, 0.7, 0.3);
    add_line(light, centre, s, 1.6, 0.12, 0.03);
  }

  // The sparkles, each turned a little its own way.
  for (const StrokePoint& s : sparkles) {
    add_sparkle(light, s, random.range(14.0, 17.0), 0.85, random.range(-0.12, 0.12));
  }

  // The centre star: a long four-pointed cross, a shorter diagonal one and a hot core.
  add_sparkle(light, centre, 34.0, 0.9, 0.0);
  add_sparkle(light, centre, 19.0, 0.45, pi / 4.0);
  add_spot(light, centre, 2.0, 0.5);
  add_spot(light, centre, 6.0, 0.12);

  // Glow in two widths.
  const Plane sharp = light;
  add_scaled(light, blurred(sharp, 2.0f, PlaneEdge::black), 0.45f);
  add_scaled(light, blurred(sharp, 6.0f, PlaneEdge::black), 0.35f);
  add_scaled(light, blurred(sharp, 14.0f, PlaneEdge::black), 0.24f);

  // Let the light die out before the borders, so the edge rows and columns stay black.
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double edge = std::min({x + 0.5, y + 0.5, size - x - 0.5, size - y - 0.5});
      const double keep = std::clamp((edge - 1.0) / 7.0, 0.0, 1.0);
      light.at(x, y) *= static_cast<float>(keep * keep * (3.0 - 2.0 * keep));
    }
  }
  lift_black(light, 0.022f);
  soft_clip(light, 0.7f);
  RgbBytes bytes = grey_rgb(light);

  // A few dim coloured specks in the first row.
  for (int i = 0; i < 5; ++i) {
    const int x = 8 + random.below(size - 16);
    for (int c = 0; c < 3; ++c) bytes[3 * x + c] = static_cast<uint8_t>(4 + random.below(24));
  }
  return bytes;
}
