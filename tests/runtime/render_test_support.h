#pragma once
// Helpers shared by the tests that draw through the offscreen host.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "platform/offscreen/offscreen_host.h"

inline void open_offscreen(int width, int height) {
  ASSERT_TRUE(offscreen_open(width, height)) << "no offscreen OpenGL context";
}

// Number of pixels whose red channel is above `threshold`.
inline int count_lit_pixels(int threshold = 0) {
  int lit = 0;
  for (int y = 0; y < offscreen_height(); ++y) {
    for (int x = 0; x < offscreen_width(); ++x) lit += offscreen_pixel(x, y)[0] > threshold;
  }
  return lit;
}
