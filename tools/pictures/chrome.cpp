// 141: liquid chrome. Rounded pale blobs and swirls, separated by narrow dark creases
// with a bright rim along each side, lit like polished metal. The creases are the zero
// lines of a swirled, repeating noise field; each blob's surface rises from its creases
// into a rounded cap. Everything repeats, so the picture joins itself at opposite edges.
#include <algorithm>
#include <cmath>

#include "tools/pictures/picture_plane.h"
#include "tools/pictures/pictures.h"
#include "tools/pictures/tile_noise.h"

namespace {

constexpr int size = 128;

// Smooth noise pushed around by two rounds of smooth noise, which curls its contours
// into swirls.
double swirl_field(double u, double v) {
  const double wx = tile_fbm(u, v, 2, 2, 0.5, 41);
  const double wy = tile_fbm(u, v, 2, 2, 0.5, 43);
  const double u2 = u + 0.2 * wx;
  const double v2 = v + 0.2 * wy;
  const double w2x = tile_fbm(u2, v2, 3, 2, 0.5, 47);
  const double w2y = tile_fbm(u2, v2, 3, 2, 0.5, 53);
  return tile_fbm(u2 + 0.12 * w2x, v2 + 0.12 * w2y, 4, 2, 0.35, 59);
}

double bump(double d, double centre, double width) {
  const double t = (d - centre) / width;
  return std::exp(-t * t);
}

}  // namespace

RgbBytes draw_chrome() {
  Plane field(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      field.at(x, y) = static_cast<float>(swirl_field((x + 0.5) / size, (y + 0.5) / size));
    }
  }

  // Distance to the nearest crease, in pixels: the field over the steepness of its slope.
  Plane distance(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double gx = (field.wrapped(x + 1, y) - field.wrapped(x - 1, y)) * 0.5;
      const double gy = (field.wrapped(x, y + 1) - field.wrapped(x, y - 1)) * 0.5;
      const double slope = std::max(std::sqrt(gx * gx + gy * gy), 1e-4);
      distance.at(x, y) = static_cast<float>(std::abs(field.at(x, y)) / slope);
    }
  }

  // The metal's surface: steep walls out of each crease, easing into a rounded top,
  // with a gentle swell over the blobs so that no two tops look the same.
  Plane height(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double d = distance.at(x, y);
      const double swell = tile_fbm((x + 0.5) / size, (y + 0.5) / size, 2, 2, 0.5, 61);
      height.at(x, y) = static_cast<float>((1.0 - std::exp(-d / 5.0)) * (1.0 + 0.35 * swell));
    }
  }
  height = blurred(height, 0.8f, PlaneEdge::wrapped);

  // Light from the upper left, a little in front; the viewer looks straight on.
  const double lx = -0.45, ly = -0.55, lz = 0.7;
  const double hl = std::sqrt(lx * lx + ly * ly + (lz + 1.0) * (lz + 1.0));
  const double hx = lx / hl, hy = ly / hl, hz = (lz + 1.0) / hl;  // half-way vector
  const double relief = 6.0;
  Plane light(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = (height.wrapped(x + 1, y) - height.wrapped(x - 1, y)) * 0.5 * relief;
      const double dy = (height.wrapped(x, y + 1) - height.wrapped(x, y - 1)) * 0.5 * relief;
      const double norm = std::sqrt(dx * dx + dy * dy + 1.0);
      const double nx = -dx / norm, ny = -dy / norm, nz = 1.0 / norm;
      const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
      const double shine = std::pow(std::max(0.0, nx * hx + ny * hy + nz * hz), 18.0);
      // Chrome mirrors its surroundings: bands of sky and ground that bend with the
      // surface, strongest where it turns away from the viewer.
      const double mirror = 0.5 + 0.5 * std::sin(5.5 * ny - 3.0 * nx + 1.3);
      double shade = 0.12 + 0.4 * diffuse + 0.45 * shine + 0.3 * mirror * (1.2 - nz);

      // Creases open and close along their length.
      const double crease_width =
          0.75 + 0.45 * tile_fbm((x + 0.5) / size, (y + 0.5) / size, 6, 2, 0.5, 67);
      const double d = distance.at(x, y);
      shade += 0.34 * bump(d, 1.1 + 1.1 * crease_width, 0.9);  // bright rims on both sides
      shade = shade * (1.0 - bump(d, 0.0, crease_width));      // the crease itself
      light.at(x, y) = static_cast<float>(shade);
    }
  }
  // Never black: the darkest crease stays a dark grey of about 73.
  for (float& v : light.v) v = 0.286f + 0.714f * std::clamp(v, 0.0f, 1.15f);
  soft_clip(light, 0.9f);
  return grey_rgb(light);
}
