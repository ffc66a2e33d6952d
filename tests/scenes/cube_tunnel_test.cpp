// Scene 7: the cube tunnel, the gold cross and the chrome wall behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "assets/asset_lookup.h"
#include "platform/offscreen/offscreen_host.h"
#include "runtime/demo_state.h"
#include "scenes/cube_star.h"
#include "scenes/cube_tunnel.h"
#include "show/scene_table.h"
#include "tests/scenes/scene_probe.h"

namespace {

// At 30 s (first showing) sin(0.3 T) = 1: the tunnel has surged fully away,
// ring r's centre plane lies at eye-space z = -2 - r and nothing is behind the eye.
constexpr uint32_t surged_ms = 30000;

class CubeTunnel : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(open_host()); }
};

Vec3 tunnel_axis(double t) {
  return {0.5 + 0.4 * std::sin(0.2 * t), 0.4 + 0.3 * std::cos(0.54 * t), 0.0};
}

Vec3 ring_cube_centre(double t, int r, int c) {
  const double phi = c * std::numbers::pi / 4.0 - r / 4.0;
  const Vec3 local{2.0 * std::sin(phi), 2.0 * std::cos(phi), r - 10.0 + 7.0 * std::sin(0.3 * t)};
  return Vec3{0, 0, -5} + half_turn(tunnel_axis(t), local);
}

// 23 rings of 8 cubes along the line of sight, then the cross's four cubes at
// its centre 5 units deep. Also at the second showing, whose motion simply
// carries on from the clock.
TEST_F(CubeTunnel, RingsAndCrossSitWhereTheirTransformsPutThem) {
  for (uint32_t ms : {26000u, surged_ms, 41234u, 59400u, 66000u}) {
    SCOPED_TRACE(ms);
    demo.current_scene = -1;
    offscreen_render_at(ms);  // the timeline's own activation
    const double t = time_angle_at(ms);
    const FrameTrace trace = trace_frame(cube_tunnel_draw, ms, 0.0f);
    ASSERT_EQ(trace.cubes.size(), 23u * 8u + 4u);
    for (int r = 0; r < 23; ++r) {
      Vec3 centroid{0, 0, 0};
      for (int c = 0; c < 8; ++c) {
        const Vec3 at = trace.cubes[r * 8 + c].centre;
        ASSERT_LT(length(at - ring_cube_centre(t, r, c)), 2e-3) << "ring " << r << " cube " << c;
        EXPECT_NEAR(std::hypot(at.x, at.y), 2.0, 2e-3);
        centroid = centroid + (1.0 / 8.0) * at;
      }
      // Each ring is centred on the line of sight at its surging depth.
      EXPECT_NEAR(centroid.x, 0.0, 2e-3) << "ring " << r;
      EXPECT_NEAR(centroid.y, 0.0, 2e-3) << "ring " << r;
      EXPECT_NEAR(centroid.z, 5.0 - r - 7.0 * std::sin(0.3 * t), 2e-3) << "ring " << r;
    }
    for (int k = 0; k < 4; ++k)
      EXPECT_LT(length(trace.cubes[184 + k].centre - Vec3{0, 0, -5}), 1e-3);
  }
}

// A ring's cubes stay square to the line of sight (the half-turn's axis lies in
// the screen plane), so the pixel at each cube's centre shows its front face,
// 0.3 in front of the centre. Rings 1 to 10 at the fully surged moment.
TEST_F(CubeTunnel, NearRingsShowTheirFrontFacesOnScreen) {
  activate_scene(cube_tunnel_draw, surged_ms);
  draw_scene(cube_tunnel_draw, surged_ms, 0.0f);
  const double t = time_angle_at(surged_ms);
  int seen = 0;
  for (int r = 1; r <= 10; ++r) {
    for (int c = 0; c < 8; ++c) {
      const Vec3 centre = ring_cube_centre(t, r, c);
      const WindowPoint w = project_eye(centre);
      if (!w.inside()) continue;
      EXPECT_NEAR(eye_depth(w.px(), w.py()), centre.z + 0.3, 0.01) << "ring " << r << " cube " << c;
      ++seen;
    }
  }
  EXPECT_GT(seen, 60);
}

// The tunnel has eight cubes a ring, an eighth of a turn apart, so its picture
// repeats every quarter turn about the line of sight. The depth image is
// compared with itself turned by 90 degrees in a ring of the screen outside the
// cross and inside the smaller half of the view.
TEST_F(CubeTunnel, TunnelLooksTheSameTurnedAQuarterAboutItsAxis) {
  for (uint32_t ms : {surged_ms, 36000u}) {
    SCOPED_TRACE(ms);
    activate_scene(cube_tunnel_draw, ms);
    draw_scene(cube_tunnel_draw, ms, 0.0f);
    const double cx = frame_width / 2.0, cy = frame_height / 2.0;
    const double inner = project_eye({1.3, 0, -5}).x - cx;  // beyond the cross's reach
    const double outer = cy - 1;
    int compared = 0, differing = 0;
    for (int y = 0; y < frame_height; ++y) {
      for (int x = 0; x < frame_width; ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        const double radius = std::hypot(dx, dy);
        if (radius < inner || radius > outer) continue;
        const int tx = static_cast<int>(std::floor(cx - dy)),
                  ty = static_cast<int>(std::floor(cy + dx));
        ++compared;
        if (std::fabs(eye_depth(x, y) - eye_depth(tx, ty)) > 0.05) ++differing;
      }
    }
    EXPECT_GT(compared, 50000);
    EXPECT_LT(differing, compared / 50);
  }
}

// The wall is larger than the view at 24 units: every pixel that no cube covers
// shows it, flat at that depth.
TEST_F(CubeTunnel, WallFillsTheWholeBackground) {
  activate_scene(cube_tunnel_draw, surged_ms);
  draw_scene(cube_tunnel_draw, surged_ms, 0.0f);
  int wall = 0;
  for (int y = 0; y < frame_height; ++y) {
    for (int x = 0; x < frame_width; ++x) {
      ASSERT_FALSE(nothing_drawn_at(x, y)) << x << "," << y;
      const double z = eye_depth(x, y);
      if (z < -23.5) {
        ASSERT_NEAR(z, -24.0, 0.02) << x << "," << y;
        ++wall;
      }
    }
  }
  EXPECT_GT(wall, frame_width * frame_height / 4);
}

// The wall's texture name: the one the frame leaves bound.
GLuint wall_texture() {
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  return static_cast<GLuint>(bound);
}

// Pixel of the wall point (x, y) at 24 units, when no cube covers it.
bool wall_pixel(double x, double y, Rgb* colour) {
  const WindowPoint w = project_eye({x, y, -24.0});
  if (!w.inside() || eye_depth(w.px(), w.py()) > -23.9) return false;
  *colour = pixel(w.px(), w.py());
  return true;
}

// Left half white, right half black: shows which way each cell's picture runs.
// In columns 1 and 3 (mirrored) the picture's left half lies on the cell's
// right, so across the two middle cells the wall reads black, white, white, black.
TEST_F(CubeTunnel, WallCarriesTheChromePictureMirroredEverySecondColumn) {
  activate_scene(cube_tunnel_draw, surged_ms);
  draw_scene(cube_tunnel_draw, surged_ms, 0.0f);
  const GLuint texture = wall_texture();
  const std::vector<uint8_t> chrome = bound_texture_rgb(128, 128);
  const AssetBytes asset = find_asset(asset_chrome);
  ASSERT_EQ(asset.size, chrome.size());
  EXPECT_TRUE(std::equal(chrome.begin(), chrome.end(), asset.data));

  std::vector<uint8_t> halves(128 * 128 * 3, 0);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 64; ++x) std::fill_n(&halves[(y * 128 + x) * 3], 3, 255);
  }
  fill_texture(texture, 128, 128, halves.data());
  int samples = 0;
  for (uint32_t ms : {surged_ms, 31000u, 33000u, 44000u}) {
    draw_scene(cube_tunnel_draw, ms, 0.0f);
    // Cell edges sway by up to 2: these wall x lie well inside their halves.
    struct Probe {
      double x;
      bool lit;
    };
    const Probe probes[] = {{-9.5, false}, {-2.5, true}, {2.5, true}, {9.5, false}};
    for (double y = -14.0; y < 14.5; y += 1.0) {
      for (const Probe& p : probes) {
        Rgb c{};
        if (!wall_pixel(p.x, y, &c)) continue;
        const int brightest = std::max({c.r, c.g, c.b});
        if (p.lit) {
          EXPECT_GT(brightest, 25) << ms << ": " << p.x << "," << y;
        } else {
          EXPECT_LT(brightest, 3) << ms << ": " << p.x << "," << y;
        }
        ++samples;
      }
    }
  }
  fill_texture(texture, 128, 128, asset.data);
  EXPECT_GT(samples, 30);
}

// Grid row 0 keeps its own colours (green 0.2, blue 0.5 + 0.25 k) rather than
// the band formula's (green 0). At 28 727 ms cos(2 + T) = -1, so row 0 lies
// 2 units low, just above the top of the view, and the view's top edge in
// the middle cells takes most of its colour from row 0. A white picture leaves
// the lit vertex colours alone, and the lighting scales all three channels alike.
TEST_F(CubeTunnel, TopRowOfTheWallKeepsItsOwnColours) {
  constexpr uint32_t ms = 28727;
  activate_scene(cube_tunnel_draw, ms);
  draw_scene(cube_tunnel_draw, ms, 0.0f);
  const GLuint texture = wall_texture();
  const std::vector<uint8_t> white(128 * 128 * 3, 255);
  fill_texture(texture, 128, 128, white.data());
  draw_scene(cube_tunnel_draw, ms, 0.0f);
  fill_texture(texture, 128, 128, find_asset(asset_chrome).data);

  int checked = 0;
  const int y = frame_height - 1;
  for (int x = frame_width / 4; x < frame_width * 3 / 4; x += 5) {
    if (eye_depth(x, y) > -23.9) continue;
    const Rgb c = pixel(x, y);
    // Own colours: green / red from 0.72 up; the band formula would give 0.25 at most.
    ASSERT_GT(c.r, 5);
    EXPECT_GT(static_cast<double>(c.g) / c.r, 0.6) << "x " << x;
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

// Light 2 is switched with the scenes, not around the tunnel's draw: on from
// the tunnel's activation, through its frames and the veils over them, until
// the next scene's activation.
TEST_F(CubeTunnel, LightTwoIsPlacedAndOnFromItsActivationToTheNextScenes) {
  activate_scene(cube_star_draw, 55000);
  ASSERT_FALSE(glIsEnabled(GL_LIGHT2));
  activate_scene(cube_tunnel_draw, surged_ms);
  GLfloat position[4];
  glGetLightfv(GL_LIGHT2, GL_POSITION, position);
  const GLfloat expected[4] = {-10, -8, -16, 1};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(position[i], expected[i]);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT2));

  // Its light reaches the cross: with it dark the frame would be the same
  // only if it were not on.
  draw_scene(cube_tunnel_draw, surged_ms, 0.0f);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT2)) << "a frame without a switch keeps it";
  const std::vector<uint8_t> lit = copy_frame();
  GLfloat dark[4] = {0, 0, 0, 1};
  GLfloat diffuse[4];
  glGetLightfv(GL_LIGHT2, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT2, GL_DIFFUSE, dark);
  draw_scene(cube_tunnel_draw, surged_ms, 0.0f);
  glLightfv(GL_LIGHT2, GL_DIFFUSE, diffuse);
  EXPECT_NE(copy_frame(), lit);

  // Whichever scene comes next, its activation puts it out.
  for (const SceneEntry& scene : scene_table) {
    if (scene.id == scene_cube_tunnel) continue;
    activate_scene(cube_tunnel_draw, surged_ms);
    activate_scene(scene.draw, surged_ms);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2)) << scene.name;
  }
}

}  // namespace
