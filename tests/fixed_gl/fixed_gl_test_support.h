#pragma once
// A small ES 2 frame (EGL surfaceless) for the layer's tests: every test
// starts the layer afresh, so each begins from OpenGL's initial state, with
// the identity projection (eye space is the screen: x and y from -1 to 1).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/fixed_gl_compare/es2_offscreen.h"

struct Rgba {
  int r, g, b, a;
};

class FixedGlTest : public ::testing::Test {
 public:
  static constexpr int size = 64;

  static void SetUpTestSuite() { context_ready = es2_offscreen_open(size, size); }
  static void TearDownTestSuite() {
    fgl_stop();
    es2_offscreen_close();
  }

 protected:
  void SetUp() override { start_afresh(); }

  // The layer started again (OpenGL's initial state) on a cleared frame.
  void start_afresh() {
    ASSERT_TRUE(context_ready) << "no ES 2 context (EGL surfaceless)";
    ASSERT_EQ(fgl_start(), GL_TRUE);
    glViewport(0, 0, size, size);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // Draws what is batched and reads the frame back.
  void read() {
    glFinish();
    pixels.resize(size * size * 4);
    es2_offscreen_read(pixels.data());
  }
  // Pixel (x, y), y from the bottom; read() first.
  Rgba at(int x, int y) const {
    const uint8_t* p = pixels.data() + (y * size + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // The pixel whose centre is nearest to eye-space (x, y) under the identity projection.
  static int pixel_of(float eye) { return static_cast<int>((eye + 1.0f) * 0.5f * size); }
  // Eye-space coordinate of pixel column (or row) i's centre.
  static float centre_of(int i) { return (i + 0.5f) * 2.0f / size - 1.0f; }

  int count_where(bool (*pred)(const Rgba&)) const {
    int n = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) n += pred(at(x, y)) ? 1 : 0;
    }
    return n;
  }

  std::vector<uint8_t> pixels;
  static inline bool context_ready = false;
};

// An upright rectangle in the plane z = 0 as one quad, counter-clockwise (it
// faces the viewer), in the current colour.
inline void draw_rectangle(float left, float bottom, float right, float top) {
  glBegin(GL_QUADS);
  glVertex3f(left, bottom, 0);
  glVertex3f(right, bottom, 0);
  glVertex3f(right, top, 0);
  glVertex3f(left, top, 0);
  glEnd();
}

// One triangle over the whole view under the identity matrices, facing the viewer.
inline void cover_the_view() {
  glBegin(GL_TRIANGLES);
  glVertex3f(-1, -1, 0);
  glVertex3f(3, -1, 0);
  glVertex3f(-1, 3, 0);
  glEnd();
}

inline bool near(const Rgba& a, const Rgba& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

inline ::testing::AssertionResult same_colour(const Rgba& got, const Rgba& want, int tolerance) {
  if (near(got, want, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b
                                       << ", " << got.a << "), want (" << want.r << ", " << want.g
                                       << ", " << want.b << ", " << want.a << ") within "
                                       << tolerance;
}
