/*
 * Implements the Plane helpers: lookups that repeat, a separable Gaussian blur that runs rows into
 * a scratch plane and then columns into the result, in-place level shaping, and conversion of
 * levels to rounded, clamped bytes.
 */
#include "tools/pictures/picture_plane.h"

#include <algorithm>
#include <cmath>

float Plane::wrapped(int x, int y) const {
  // In C++, % keeps the sign of x, so negative values need width added: x = -1 with width 8 gives
  // -1, then 7.
  x %= width;
  y %= height;
  if (x < 0) x += width;
  if (y < 0) y += height;
  return at(x, y);
}

namespace {

std::vector<float> gauss_kernel(float sigma) {
  // The radius is 3 sigma rounded up, and at least 1; for example, sigma 1.6 gives radius 5 and 11
  // taps.
  const int radius = std::max(1, static_cast<int>(std::ceil(sigma * 3.0f)));
  std::vector<float> k(static_cast<size_t>(2 * radius + 1));
  float sum = 0.0f;
  for (int i = -radius; i <= radius; ++i) {
    const float w = std::exp(-0.5f * (i * i) / (sigma * sigma));
    k[static_cast<size_t>(i + radius)] = w;
    sum += w;
  }
  // Normalised to sum 1, so a flat area keeps its level away from black edges.
  for (float& w : k) w /= sum;
  return k;
}

// One 1-D pass over every line; `stride` steps along the line, `line_step` between lines.
void blur_pass(const std::vector<float>& src, std::vector<float>& dst, int length, int lines,
               int stride, int line_step, const std::vector<float>& k, PlaneEdge edge) {
  const int radius = static_cast<int>(k.size() / 2);
  for (int line = 0; line < lines; ++line) {
    const size_t base = static_cast<size_t>(line) * line_step;
    for (int i = 0; i < length; ++i) {
      float sum = 0.0f;
      for (int j = -radius; j <= radius; ++j) {
        int s = i + j;
        if (s < 0 || s >= length) {
          // Black edges drop outside taps without renormalising, so light near the border is lost.
          // Wrapped edges fold the index back with a non-negative modulo.
          if (edge == PlaneEdge::black) continue;
          s = ((s % length) + length) % length;
        }
        sum += k[static_cast<size_t>(j + radius)] * src[base + static_cast<size_t>(s) * stride];
      }
      dst[base + static_cast<size_t>(i) * stride] = sum;
    }
  }
}

}  // namespace

Plane blurred(const Plane& p, float sigma, PlaneEdge edge) {
  // A sigma of 0 or below returns an unblurred copy.
  if (sigma <= 0.0f) return p;
  const std::vector<float> k = gauss_kernel(sigma);
  Plane tmp(p.width, p.height);
  Plane out(p.width, p.height);
  blur_pass(p.v, tmp.v, p.width, p.height, 1, p.width, k, edge);
  // The column pass steps by width along each column and by one between columns.
  blur_pass(tmp.v, out.v, p.height, p.width, p.width, 1, k, edge);
  return out;
}

void add_scaled(Plane& out, const Plane& in, float gain) {
  for (size_t i = 0; i < out.v.size(); ++i) out.v[i] += gain * in.v[i];
}

void soft_clip(Plane& p, float knee) {
  const float room = 1.0f - knee;
  for (float& x : p.v) {
    // Above the knee the curve starts at slope 1 and approaches 1 without reaching it; with knee
    // 0.8, a level of 1.0 becomes about 0.926.
    if (x > knee) x = knee + room * (1.0f - std::exp(-(x - knee) / room));
  }
}

void lift_black(Plane& p, float floor) {
  // With floor 0.012, a level of 0.012 maps to 0 and a level of 1 stays 1.
  for (float& x : p.v) x = std::max(0.0f, x - floor) / (1.0f - floor);
}

uint8_t level_byte(float level) {
  const float b = std::round(level * 255.0f);
  return static_cast<uint8_t>(std::clamp(b, 0.0f, 255.0f));
}

std::vector<uint8_t> grey_rgb(const Plane& p) {
  std::vector<uint8_t> out(p.v.size() * 3);
  for (size_t i = 0; i < p.v.size(); ++i) {
    const uint8_t b = level_byte(p.v[i]);
    out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = b;
  }
  return out;
}

std::vector<uint8_t> colour_rgb(const Plane& r, const Plane& g, const Plane& b) {
  // The output size is taken from r alone.
  std::vector<uint8_t> out(r.v.size() * 3);
  for (size_t i = 0; i < r.v.size(); ++i) {
    out[3 * i] = level_byte(r.v[i]);
    out[3 * i + 1] = level_byte(g.v[i]);
    out[3 * i + 2] = level_byte(b.v[i]);
  }
  return out;
}
