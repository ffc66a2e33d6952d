// Scene 1: the three-cube star, its three rings of 100 cubes and the funnel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "scenes/cube_star.h"
#include "tests/scenes/scene_probe.h"

namespace {

class CubeStar : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(open_host()); }
};

struct RingShape {
  double radius;
  int plane_axis[3];  // indices into the frame's sines below
};
// Frame sines: 0 sin 0.3T, 1 sin 0.5T, 2 sin 0.7T, 3 sin 0.9T, 4 sin T, 5 sin 1.1T.
const RingShape ring_shapes[3] = {{3.0, {2, 4, 1}}, {4.5, {5, 0, 3}}, {6.0, {1, 3, 4}}};

// The ring cubes' angles: a float running up by 2 pi / 100 while below 2 pi.
std::vector<float> ring_angles() {
  std::vector<float> angles;
  for (float b = 0.0f; b < 6.283185307179586; b += 0.06283185307179587f) angles.push_back(b);
  return angles;
}

// Star first (three cubes at the centre, 10 units deep), then the rings in
// order, told apart by their colours: ring 1 has red = green, ring 2 less red
// than green, ring 3 more. Each holds exactly 100 cubes on its wavy circle.
TEST_F(CubeStar, StarAndThreeRingsOfExactly100Cubes) {
  ASSERT_EQ(ring_angles().size(), 100u);
  for (uint32_t ms : {52000u, 55000u, 77777u}) {
    SCOPED_TRACE(ms);
    activate_scene(cube_star_draw, ms);
    const FrameTrace trace = trace_frame(cube_star_draw, ms, 0.0f);
    ASSERT_EQ(trace.cubes.size(), 303u);
    for (int k = 0; k < 3; ++k) EXPECT_LT(length(trace.cubes[k].centre - Vec3{0, 0, -10}), 1e-3);

    const double t = time_angle_at(ms);
    const double sines[6] = {
        static_cast<float>(std::sin(0.3 * t)), static_cast<float>(std::sin(0.5 * t)),
        static_cast<float>(std::sin(0.7 * t)), static_cast<float>(std::sin(0.9 * t)),
        static_cast<float>(std::sin(t)),       static_cast<float>(std::sin(1.1 * t))};
    const std::vector<float> angles = ring_angles();
    for (int ring = 0; ring < 3; ++ring) {
      const RingShape& shape = ring_shapes[ring];
      const Vec3 axis{sines[shape.plane_axis[0]], sines[shape.plane_axis[1]],
                      sines[shape.plane_axis[2]]};
      for (int k = 0; k < 100; ++k) {
        const CubeMark& cube = trace.cubes[3 + ring * 100 + k];
        const float red_minus_green = cube.colour[0] - cube.colour[1];
        if (ring == 0) {
          EXPECT_NEAR(red_minus_green, 0.0f, 1e-4) << "ring 1 cube " << k;
        } else if (ring == 1) {
          EXPECT_LT(red_minus_green, -0.01f) << "ring 2 cube " << k;
        } else {
          EXPECT_GT(red_minus_green, 0.01f) << "ring 3 cube " << k;
        }
        EXPECT_NEAR(cube.colour[3], 0.5f, 1e-3);

        const double c = static_cast<float>(angles[k] + t);
        const Vec3 on_circle{shape.radius * std::sin(c) + std::sin(6.0 * c),
                             shape.radius * std::cos(c) + std::cos(6.0 * c), 0.0};
        const Vec3 expected = Vec3{0, 0, -10} + half_turn(axis, on_circle);
        ASSERT_LT(length(cube.centre - expected), 3e-3) << "ring " << ring + 1 << " cube " << k;
      }
    }
  }
}

// The funnel: one fan of 14 triangles from the apex, 7 sin T - 14 beyond the
// funnel's mouth, to a rim of radius 17.3. Each triangle turns an equal step
// counter-clockwise as seen from the eye, and the steps make one full turn, so
// the fifteenth rim vertex comes back to the first and the tunnel has no gap.
TEST_F(CubeStar, FunnelFanClosesRoundItsAxis) {
  for (uint32_t ms : {50500u, 56000u}) {
    SCOPED_TRACE(ms);
    activate_scene(cube_star_draw, ms);
    const double t = time_angle_at(ms);
    const FrameTrace trace = trace_frame(cube_star_draw, ms, 0.0f);
    ASSERT_GE(trace.polygon_vertices.size(), 14u);
    const double apex_z = -15.0 + 7.0 * std::sin(t) - 14.0;
    double turned = 0;
    for (int i = 0; i < 14; ++i) {
      const std::vector<Vec3>& triangle = trace.polygon_vertices[i];
      ASSERT_EQ(triangle.size(), 3u) << "triangle " << i;
      int apexes = 0;
      for (const Vec3& v : triangle) {
        if (std::hypot(v.x, v.y) < 1e-3) {
          EXPECT_NEAR(v.z, apex_z, 1e-3);
          ++apexes;
        } else {
          EXPECT_NEAR(std::hypot(v.x, v.y), 17.3, 2e-3);
          EXPECT_NEAR(v.z, -15.0, 1e-3);
        }
      }
      ASSERT_EQ(apexes, 1) << "triangle " << i;
      const Vec3 &a = triangle[0], &b = triangle[1], &c = triangle[2];
      const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
      EXPECT_GT(area, 0.0) << "triangle " << i << " faces away";
      // The rim edge's turn about the axis, from the vertex after the apex.
      int apex = 0;
      while (std::hypot(triangle[apex].x, triangle[apex].y) >= 1e-3) ++apex;
      const Vec3 &from = triangle[(apex + 1) % 3], &to = triangle[(apex + 2) % 3];
      const double turn = std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
      EXPECT_NEAR(turn, 2 * std::numbers::pi / 14, 1e-4) << "triangle " << i;
      turned += turn;
    }
    EXPECT_NEAR(turned, 2 * std::numbers::pi, 1e-4);
  }
}

// The funnel fills the view behind the star: nothing is left at the clear depth.
TEST_F(CubeStar, FunnelFillsTheBackground) {
  activate_scene(cube_star_draw, 56000);
  draw_scene(cube_star_draw, 56000, 0.0f);
  for (int y = 0; y < frame_height; ++y) {
    for (int x = 0; x < frame_width; ++x) ASSERT_FALSE(nothing_drawn_at(x, y)) << x << "," << y;
  }
  const double apex_z = -15.0 + 7.0 * std::sin(time_angle_at(56000)) - 14.0;
  EXPECT_LT(eye_depth(0, 0), -15.0);
  EXPECT_GT(eye_depth(0, 0), apex_z);
}

// The rings glow additively at half strength over what is already drawn and
// keep the depth test. Their alpha is 0.5 and everything else's 1, so an alpha
// test gives the same frame without them: where nothing nearer than the star
// or funnel came, both frames agree exactly; where a ring cube lies in front,
// it adds its light (blue at least 0.8 x 0.4 ambient x 0.5) and takes nothing away.
TEST_F(CubeStar, RingsGlowAdditivelyOverTheStarAndHideBehindIt) {
  for (uint32_t ms : {52000u, 57000u, 75000u}) {
    SCOPED_TRACE(ms);
    activate_scene(cube_star_draw, ms);
    draw_scene(cube_star_draw, ms, 0.0f);
    const std::vector<uint8_t> with_rings = copy_frame();
    std::vector<double> depth_with(frame_width * frame_height);
    for (int y = 0; y < frame_height; ++y) {
      for (int x = 0; x < frame_width; ++x) depth_with[y * frame_width + x] = eye_depth(x, y);
    }
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.75f);
    draw_scene(cube_star_draw, ms, 0.0f);
    glDisable(GL_ALPHA_TEST);
    const std::vector<uint8_t> without = copy_frame();

    int over_star = 0, untouched = 0;
    for (int y = 0; y < frame_height; ++y) {
      for (int x = 0; x < frame_width; ++x) {
        const int i = y * frame_width + x;
        const double z_with = depth_with[i], z_without = eye_depth(x, y);
        for (int c = 0; c < 3; ++c)
          ASSERT_GE(with_rings[i * 4 + c], without[i * 4 + c]) << x << "," << y;
        if (std::fabs(z_with - z_without) < 1e-6) {
          for (int c = 0; c < 3; ++c)
            ASSERT_EQ(with_rings[i * 4 + c], without[i * 4 + c]) << x << "," << y;
          ++untouched;
        } else if (z_without > -11.8 && z_without < -8.2 && without[i * 4 + 2] < 200) {
          // A ring cube in front of the star.
          ASSERT_GT(z_with, z_without);
          EXPECT_GE(with_rings[i * 4 + 2] - without[i * 4 + 2], 38) << x << "," << y;
          ++over_star;
        }
      }
    }
    EXPECT_GT(over_star, 20);
    EXPECT_GT(untouched, frame_width * frame_height / 2);
  }
}

}  // namespace
