/*
 * Drives reshape_view over several window sizes on an offscreen context, then reads back the GL
 * viewport, projection matrix and matrix mode it leaves behind. The projection must be a
 * perspective with a 63-degree vertical field, the window's aspect, near 0.1f and far 100, and
 * modelview must be current afterwards.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/demo_state.h"
#include "show/frame.h"
#include "tests/runtime/render_test_support.h"

namespace {

struct ReshapeCase {
  int width;
  int height;
  double aspect;  // what the projection must use
};

TEST(ReshapeView, SixtyThreeDegreesVerticalAndTheWindowsAspect) {
  open_offscreen(64, 64);
  const ReshapeCase cases[] = {
      {640, 480, 640.0 / 480.0},
      {800, 600, 800.0 / 600.0},
      {1024, 768, 1024.0 / 768.0},
      {1280, 300, 1280.0 / 300.0},
      {1, 1, 1.0},
      {640, 0, 640.0},  // a minimised window: height counts as 1, no division by zero
  };
  // f is the cotangent of half the vertical field; a perspective matrix holds f / aspect in p[0]
  // and f in p[5].
  const double f = 1.0 / std::tan(63.0 / 2.0 * M_PI / 180.0);
  // near is the double value of the float 0.1f, not of 0.1.
  const double near = static_cast<double>(0.1f), far = 100.0;
  for (const ReshapeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    reshape_view(c.width, c.height);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], c.width);
    EXPECT_EQ(viewport[3], std::max(c.height, 1));
    GLdouble p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    for (double v : p) EXPECT_TRUE(std::isfinite(v));
    if (c.aspect > 0) {
      EXPECT_NEAR(p[0], f / c.aspect, 1e-6 * f);
    }
    EXPECT_NEAR(p[5], f, 1e-6);
    EXPECT_NEAR(p[10], (far + near) / (near - far), 1e-6);
    EXPECT_NEAR(p[14], 2 * far * near / (near - far), 1e-7);
    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
  }
  // Puts the view back to the 64 by 64 offscreen size.
  reshape_view(64, 64);
}

}  // namespace
