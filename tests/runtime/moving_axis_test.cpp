#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "tests/runtime/render_test_support.h"

namespace {

std::vector<GLdouble> modelview_after(auto&& rotate) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  rotate();
  std::vector<GLdouble> m(16);
  glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
  glPopMatrix();
  return m;
}

TEST(MovingAxis, TurnsExactlyLikeTheGlWhereTheAxisIsNotZero) {
  open_offscreen(32, 32);
  const auto axis_at = [](double u) {
    return Axis{static_cast<GLfloat>(std::sin(u)), static_cast<GLfloat>(std::sin(2 * u)),
                static_cast<GLfloat>(std::cos(u))};
  };
  for (double t : {0.0, 0.3, 1.0, 2.5, 100.0}) {
    const Axis a = axis_at(t);
    EXPECT_EQ(modelview_after([&] { rotate_about_moving_axis(180.0f, t, axis_at); }),
              modelview_after([&] { glRotatef(180.0f, a.x, a.y, a.z); }))
        << t;
  }
}

TEST(MovingAxis, WhereTheAxisVanishesItTurnsAboutTheDirectionItArrivesFrom) {
  open_offscreen(32, 32);
  const double t = 20.0 * M_PI;  // sin(t), sin(2t) and sin(0.5t) all pass zero here
  const auto axis_at = [](double u) {
    return Axis{static_cast<GLfloat>(std::sin(u)), static_cast<GLfloat>(std::sin(2 * u)),
                static_cast<GLfloat>(std::sin(0.5 * u))};
  };
  const auto m = modelview_after([&] { rotate_about_moving_axis(180.0f, t, axis_at); });
  const auto identity = modelview_after([] {});
  EXPECT_NE(m, identity) << "the turn must not be dropped";
  // A half-turn about the limit direction (1, 2, 0.5) up to sign: its matrix is
  // 2 n n^T - I for the unit n.
  const double n[3] = {1 / std::sqrt(5.25), 2 / std::sqrt(5.25), 0.5 / std::sqrt(5.25)};
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) {
      EXPECT_NEAR(m[c * 4 + r], 2 * n[r] * n[c] - (r == c), 0.02) << r << "," << c;
    }
  }
}

// Frames a sixtieth of a second apart, around the moments where a scene's
// wandering axis passes zero: the picture must not jump for one frame.
TEST(MovingAxis, ScenesTurnSmoothlyThroughAVanishingAxis) {
  open_offscreen(160, 120);
  const auto frame = [](uint32_t ms) {
    offscreen_render_at(ms);
    const uint8_t* p = offscreen_pixels();
    return std::vector<uint8_t>(p, p + 160 * 120 * 4);
  };
  const auto changed = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
      n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) >
           48;
    }
    return n;
  };
  for (uint32_t ms : {20000u, 40000u, 80000u, 140000u}) {
    SCOPED_TRACE(ms);
    demo.current_scene = -1;
    frame(ms - 34);
    const auto before2 = frame(ms - 34);
    const auto before = frame(ms - 17);
    const auto at = frame(ms);
    const auto after = frame(ms + 17);
    // Motion changes about as many pixels from one frame to the next; a
    // dropped turn changes far more on the one frame.
    const int usual = changed(before2, before);
    EXPECT_LE(changed(before, at), usual * 11 / 10 + 60);
    EXPECT_LE(changed(at, after), usual * 11 / 10 + 60);
  }
}

}  // namespace
