/*
 * Draws additive light into a Plane. Each stroke first clips a box around its shape to the plane,
 * then adds a Gaussian-shaped level to each pixel in that box, measured from pixel centres.
 * Nothing is clamped here, so overlapping strokes simply brighten.
 */
#include "tools/pictures/glow_strokes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Inclusive pixel bounds: x1 and y1 are the last column and row covered, which is why the loops
// use <=.
struct Box {
  int x0, y0, x1, y1;
};

// Floors the low side and ceils the high side so that partly covered pixels are kept, then clamps
// to the plane. A shape wholly off the plane gives x0 > x1 or y0 > y1, and the loops then run zero
// times.
Box clipped_box(const Plane& p, double xmin, double ymin, double xmax, double ymax) {
  return {std::max(0, static_cast<int>(std::floor(xmin))),
          std::max(0, static_cast<int>(std::floor(ymin))),
          std::min(p.width - 1, static_cast<int>(std::ceil(xmax))),
          std::min(p.height - 1, static_cast<int>(std::ceil(ymax)))};
}

}  // namespace

void add_line(Plane& p, StrokePoint a, StrokePoint b, double sigma, double level_from,
              double level_to) {
  // At 3.5 sigma the Gaussian has fallen to exp(-6.125), about 0.002 of its level, so pixels
  // farther away are skipped.
  const double reach = sigma * 3.5;
  const Box box = clipped_box(p, std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach,
                              std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach);
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  // The floor keeps a zero-length line (a == b) from dividing by zero; t then comes out 0 and the
  // line draws as a spot at a with level_from.
  const double len2 = std::max(dx * dx + dy * dy, 1e-12);
  const double inv2s2 = 1.0 / (2.0 * sigma * sigma);
  for (int y = box.y0; y <= box.y1; ++y) {
    for (int x = box.x0; x <= box.x1; ++x) {
      const double px = x + 0.5 - a.x;
      const double py = y + 0.5 - a.y;
      // t is the pixel centre projected onto a→b and clamped, which rounds the ends into caps. It
      // also sets the level: t = 0.5 gives the mean of the two levels.
      const double t = std::clamp((px * dx + py * dy) / len2, 0.0, 1.0);
      const double ex = px - t * dx;
      const double ey = py - t * dy;
      const double d2 = ex * ex + ey * ey;
      if (d2 > reach * reach) continue;
      const double level = level_from + (level_to - level_from) * t;
      p.at(x, y) += static_cast<float>(level * std::exp(-d2 * inv2s2));
    }
  }
}

void add_spot(Plane& p, StrokePoint c, double sigma, double level) {
  const double reach = sigma * 3.5;
  const Box box = clipped_box(p, c.x - reach, c.y - reach, c.x + reach, c.y + reach);
  const double inv2s2 = 1.0 / (2.0 * sigma * sigma);
  for (int y = box.y0; y <= box.y1; ++y) {
    for (int x = box.x0; x <= box.x1; ++x) {
      const double dx = x + 0.5 - c.x;
      const double dy = y + 0.5 - c.y;
      p.at(x, y) += static_cast<float>(level * std::exp(-(dx * dx + dy * dy) * inv2s2));
    }
  }
}

void add_sparkle(Plane& p, StrokePoint c, double reach, double level, double angle) {
  const Box box = clipped_box(p, c.x - reach, c.y - reach, c.x + reach, c.y + reach);
  const double ca = std::cos(angle);
  const double sa = std::sin(angle);
  // The core widens with the spike length but never drops under 0.8 pixels; for example, reach 20
  // gives 1.8.
  const double core = std::max(0.8, reach * 0.09);
  for (int y = box.y0; y <= box.y1; ++y) {
    for (int x = box.x0; x <= box.x1; ++x) {
      const double dx = x + 0.5 - c.x;
      const double dy = y + 0.5 - c.y;
      const double u = std::abs(dx * ca + dy * sa);   // along one spike pair
      const double v = std::abs(-dx * sa + dy * ca);  // along the other
      double light = 0.0;
      // Each spike narrows linearly to a point at `reach` and dims as it goes.
      for (const auto& [along, across] : {std::pair{u, v}, std::pair{v, u}}) {
        // u and v are absolute distances along the two axes, so each pass lights both spikes of a
        // pair. f falls from 1 at the centre to 0 at reach.
        const double f = 1.0 - along / reach;
        if (f <= 0.0) continue;
        // Spike width tapers from 0.35 + 0.55·core at the centre to 0.35 at the tip.
        const double width = 0.35 + core * 0.55 * f;
        light += f * f * std::exp(-(across * across) / (2.0 * width * width));
      }
      const double r2 = dx * dx + dy * dy;
      // Adds a core plus a dimmer halo of four times the variance, so the centre stands above the
      // spikes.
      light += std::exp(-r2 / (2.0 * core * core)) + 0.35 * std::exp(-r2 / (8.0 * core * core));
      p.at(x, y) += static_cast<float>(level * light);
    }
  }
}
