#pragma once
// Helpers for the offscreen scene tests: the host, forced activation, pixels,
// projection of scene points to the window and a copy of the shared generator.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>

#include "runtime/demo_state.h"
#include "platform/offscreen/offscreen_host.h"
#include "runtime/render_resources.h"

namespace scenes_last {

constexpr int frame_width = 400;
constexpr int frame_height = 300;

// Opens the host once per process; later calls only restore the size.
inline bool open_host() { return offscreen_open(frame_width, frame_height); }

// One frame at `ms` as though another scene had been shown before it, so the
// timeline switches and the scene runs its activation set-up in this frame.
inline void render_activation_at(uint32_t ms) {
  demo.current_scene = -1;
  offscreen_render_at(ms);
}

struct Rgb {
  int r, g, b;
};

inline Rgb pixel(int x, int y) {
  const uint8_t* p = offscreen_pixel(x, y);
  return {p[0], p[1], p[2]};
}

// Largest colour byte in the whole frame.
inline int brightest_byte() {
  const uint8_t* p = offscreen_pixels();
  int top = 0;
  for (int i = 0; i < frame_width * frame_height; ++i) {
    for (int c = 0; c < 3; ++c) top = p[i * 4 + c] > top ? p[i * 4 + c] : top;
  }
  return top;
}

// Number of pixels whose brightest byte is above `level`.
inline int pixels_above(int level) {
  const uint8_t* p = offscreen_pixels();
  int count = 0;
  for (int i = 0; i < frame_width * frame_height; ++i) {
    if (p[i * 4] > level || p[i * 4 + 1] > level || p[i * 4 + 2] > level) ++count;
  }
  return count;
}

struct WindowPoint {
  double x, y, depth;
  bool inside() const { return x >= 0 && y >= 0 && x < frame_width && y < frame_height; }
};

// Window position of the point (x, y, z) of the frame that `place` builds with
// GL matrix calls from the identity modelview, under the host's projection.
template <typename Place>
WindowPoint project(Place place, double x, double y, double z) {
  GLdouble modelview[16];
  GLdouble projection[16];
  GLint viewport[4];
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  place();
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glPopMatrix();
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  WindowPoint w{};
  gluProject(x, y, z, modelview, projection, viewport, &w.x, &w.y, &w.depth);
  return w;
}

inline Rgb pixel_at(const WindowPoint& w) { return pixel(static_cast<int>(w.x), static_cast<int>(w.y)); }

// The shared generator's rule, started from its current state, to foretell
// what a scene will draw.
struct RandCopy {
  uint32_t state = demo_rand_state();
  int next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fffu);
  }
};

}  // namespace scenes_last
