#pragma once
// One channel of a picture under construction: floating-point light levels, 0 = black,
// 1 = full white (values above 1 are allowed while drawing and clip when stored).
#include <cstddef>
#include <cstdint>
#include <vector>

struct Plane {
  int width = 0;
  int height = 0;
  std::vector<float> v;

  Plane() = default;
  Plane(int w, int h, float fill = 0.0f)
      : width(w), height(h), v(static_cast<size_t>(w) * h, fill) {}
  float& at(int x, int y) { return v[static_cast<size_t>(y) * width + x]; }
  float at(int x, int y) const { return v[static_cast<size_t>(y) * width + x]; }
  // Row y and column x taken modulo the size: for pictures that repeat.
  float wrapped(int x, int y) const;
};

// How blurs treat the outside of the picture.
enum class PlaneEdge {
  black,   // outside is black: the light spreads off the picture and is lost
  wrapped  // the picture repeats: light leaving one edge comes back at the other
};

// Gaussian blur with standard deviation sigma (in pixels), separable.
Plane blurred(const Plane& p, float sigma, PlaneEdge edge);

// out += gain * in, pixel by pixel (same sizes).
void add_scaled(Plane& out, const Plane& in, float gain);

// Soft-clips bright light toward 1 instead of cutting it off: levels up to knee
// pass unchanged, brighter ones bend smoothly toward 1.
void soft_clip(Plane& p, float knee);

// Lowers every level by floor and stretches the rest back to full range, so that
// the faintest haze becomes exactly black.
void lift_black(Plane& p, float floor);

// Level 0..1 to a byte, rounded and clipped.
uint8_t level_byte(float level);

// Grey picture as raw RGB bytes (r = g = b), first row first.
std::vector<uint8_t> grey_rgb(const Plane& p);

// Three planes as raw RGB bytes, first row first.
std::vector<uint8_t> colour_rgb(const Plane& r, const Plane& g, const Plane& b);
