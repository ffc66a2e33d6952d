// Scene 2: the two fractal point sets, the morph between them and the flower
// sprites behind the cloud.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "assets/asset_lookup.h"
#include "runtime/render_resources.h"
#include "scenes/fractal_morph.h"
#include "tests/scenes/scene_probe.h"

namespace {

class FractalMorph : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(open_host()); }
};

// The shared generator's rule, from its initial state, for the start-up's draws.
uint32_t next_state(uint32_t state) { return state * 214013u + 2531011u; }

// The start-up is the generator's first user and draws one number per
// iteration: 343, of which the first ten only let the point settle. None of
// the scenes drawn by these tests draws from the generator while it is shown.
TEST_F(FractalMorph, StartUpDrawsTheGeneratorsFirst343Numbers) {
  const int first_m[12] = {41, 35, 190, 900, 737, 364, 214, 686, 338, 912, 585, 497};
  uint32_t state = 1;
  for (int n = 0; n < 343; ++n) {
    state = next_state(state);
    if (n < 12) {
      EXPECT_EQ(static_cast<int>((state >> 16) & 0x7fff) % 1024, first_m[n]) << n;
    }
  }
  EXPECT_EQ(generator_state_after_start_up(), state);
}

TEST_F(FractalMorph, PointSetsStartWhereTheyShouldAndSpanBothShapes) {
  const MorphPoint* points = fractal_morph_points();
  EXPECT_NEAR(points[0].spiral_x, -1.790, 1.5e-3);
  EXPECT_NEAR(points[0].spiral_y, 0.414, 1.5e-3);
  EXPECT_NEAR(points[0].curl_y, 1.063, 1.5e-3);
  EXPECT_NEAR(points[0].curl_z, 0.629, 1.5e-3);

  float lo[6], hi[6];
  std::fill(lo, lo + 6, 1e9f);
  std::fill(hi, hi + 6, -1e9f);
  for (int n = 0; n < morph_point_count; ++n) {
    const float v[6] = {points[n].spiral_x, points[n].spiral_y, points[n].spiral_z,
                        points[n].curl_x,   points[n].curl_y,   points[n].curl_z};
    for (int k = 0; k < 6; ++k) {
      lo[k] = std::min(lo[k], v[k]);
      hi[k] = std::max(hi[k], v[k]);
    }
  }
  // The spiral is flat in x-y, the curl flat in y-z.
  EXPECT_EQ(lo[2], 0.0f);
  EXPECT_EQ(hi[2], 0.0f);
  EXPECT_EQ(lo[3], 0.0f);
  EXPECT_EQ(hi[3], 0.0f);
  EXPECT_NEAR(lo[0], -2.76, 0.006);
  EXPECT_NEAR(hi[0], 2.66, 0.006);
  EXPECT_NEAR(lo[1], -1.80, 0.006);
  EXPECT_NEAR(hi[1], 1.63, 0.006);
  EXPECT_NEAR(lo[4], -2.77, 0.006);
  EXPECT_NEAR(hi[4], 2.68, 0.006);
  EXPECT_NEAR(lo[5], -1.73, 0.006);
  EXPECT_NEAR(hi[5], 2.76, 0.006);
}

TEST_F(FractalMorph, FlowerTextureHoldsAsset131) {
  glBindTexture(GL_TEXTURE_2D, flower_texture);
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  EXPECT_EQ(width, 128);
  EXPECT_EQ(height, 128);
  const AssetBytes asset = find_asset(asset_flower);
  ASSERT_EQ(asset.size, 128u * 128u * 3u);
  const std::vector<uint8_t> texels = bound_texture_rgb(128, 128);
  EXPECT_TRUE(std::equal(texels.begin(), texels.end(), asset.data));
}

struct MorphCase {
  uint32_t e;       // elapsed_ms mod 10000
  double w_spiral;  // weight of the spiral; the curl takes the rest
};

// The 10 s cycle: spiral to curl in 3 s, curl held 2 s, back in 3 s, spiral held 2 s.
// (At e = 0 itself the clock is a multiple of 5 pi and the cloud's turning axis
// vanishes, so the cycle's first case is taken a millisecond later.)
const MorphCase morph_cases[] = {
    {1, 1.0},    {750, (1 + std::cos(std::numbers::pi / 4)) / 2},
    {1500, 0.5}, {3000, 0.0},
    {4999, 0.0}, {5000, 0.0},
    {6500, 0.5}, {7999, 1.0},
    {8000, 1.0}, {9999, 1.0},
};

// Every cube sits where the turning cloud puts the weighted mix of its two
// points, 5 units in front of the eye.
TEST_F(FractalMorph, CubesFollowTheMorphAndTheTurn) {
  const MorphPoint* points = fractal_morph_points();
  constexpr uint32_t cycles =
      30000;  // a clock far from the show's own: the morph runs on the clock
  activate_scene(fractal_morph_draw, cycles);
  for (const MorphCase& c : morph_cases) {
    SCOPED_TRACE(c.e);
    const uint32_t ms = cycles + c.e;
    const double t = time_angle_at(ms);
    const FrameTrace trace = trace_frame(fractal_morph_draw, ms, 0.0f);
    ASSERT_EQ(trace.cubes.size(), static_cast<size_t>(morph_point_count));
    const Vec3 axis{std::sin(t), std::sin(1.2 * t), std::sin(0.8 * t)};
    for (int n = 0; n < morph_point_count; ++n) {
      const MorphPoint& p = points[n];
      const double ws = c.w_spiral, wc = 1.0 - c.w_spiral;
      const Vec3 mix{ws * p.spiral_x + wc * p.curl_x, ws * p.spiral_y + wc * p.curl_y,
                     ws * p.spiral_z + wc * p.curl_z};
      const Vec3 expected = Vec3{0, 0, -5} + half_turn(axis, mix);
      ASSERT_LT(length(trace.cubes[n].centre - expected), 2e-3) << "cube " << n;
    }
  }
}

// Turned back into the cloud's own frame, the rendered cloud is the flat
// spiral while it is held and the flat curl while that is held.
TEST_F(FractalMorph, HeldShapesHaveTheirExtentsOnScreen) {
  struct Held {
    uint32_t ms;
    int flat_axis;        // 2: z (spiral), 0: x (curl)
    double lo[3], hi[3];  // extents of the other two axes
  };
  const Held held[] = {
      {18500, 2, {-2.76, -1.80, 0}, {2.66, 1.63, 0}},  // spiral, in the show's own showing
      {23500, 0, {0, -2.77, -1.73}, {0, 2.68, 2.76}},  // curl
  };
  activate_scene(fractal_morph_draw, 14000);
  for (const Held& h : held) {
    SCOPED_TRACE(h.ms);
    const double t = time_angle_at(h.ms);
    const Vec3 axis{std::sin(t), std::sin(1.2 * t), std::sin(0.8 * t)};
    const FrameTrace trace = trace_frame(fractal_morph_draw, h.ms, 0.0f);
    ASSERT_EQ(trace.cubes.size(), static_cast<size_t>(morph_point_count));
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (const CubeMark& m : trace.cubes) {
      const Vec3 local = half_turn(axis, m.centre - Vec3{0, 0, -5});
      const double v[3] = {local.x, local.y, local.z};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], v[k]);
        hi[k] = std::max(hi[k], v[k]);
      }
    }
    for (int k = 0; k < 3; ++k) {
      const double tolerance = k == h.flat_axis ? 2e-3 : 0.01;
      EXPECT_NEAR(lo[k], h.lo[k], tolerance) << "axis " << k;
      EXPECT_NEAR(hi[k], h.hi[k], tolerance) << "axis " << k;
    }
  }
}

// With a white picture the sprites' additive glow can be measured: it only
// brightens the background, never shows over a cube, and each sprite's centre
// gets at least its ambient-lit share.
TEST_F(FractalMorph, SpritesGlowAdditivelyBehindTheCloud) {
  const std::vector<uint8_t> white(128 * 128 * 3, 255);
  fill_texture(flower_texture, 128, 128, white.data());
  const uint32_t ms = 21500;
  activate_scene(fractal_morph_draw, ms);
  draw_scene(fractal_morph_draw, ms, 0.0f);
  const std::vector<uint8_t> with_sprites = copy_frame();
  std::vector<bool> cube_at(frame_width * frame_height);
  for (int y = 0; y < frame_height; ++y) {
    for (int x = 0; x < frame_width; ++x) cube_at[y * frame_width + x] = !nothing_drawn_at(x, y);
  }
  // The sprites' alpha is 0.4 and the cubes' 1: an alpha test drops just the sprites.
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.5f);
  draw_scene(fractal_morph_draw, ms, 0.0f);
  glDisable(GL_ALPHA_TEST);
  const std::vector<uint8_t> without = copy_frame();
  fill_texture(flower_texture, 128, 128, find_asset(asset_flower).data);

  int cube_pixels = 0;
  for (int i = 0; i < frame_width * frame_height; ++i) {
    for (int c = 0; c < 3; ++c) {
      const int glow = with_sprites[i * 4 + c] - without[i * 4 + c];
      ASSERT_GE(glow, 0) << "pixel " << i;
      if (cube_at[i]) {
        ASSERT_EQ(glow, 0) << "pixel " << i;
      }
    }
    cube_pixels += cube_at[i];
  }
  EXPECT_GT(cube_pixels, 500);

  const double t = time_angle_at(ms);
  int centres_checked = 0;
  for (int i = 0; i < 127; ++i) {
    const double k = i * 0.039215688f;
    const Vec3 centre{2.0 * std::sin(k + 13.1 * std::sin(k) + 0.3 * t),
                      3.0 * std::sin(3.3 * k + 0.2 * t),
                      4.0 * std::sin(12.3 * k + std::sin(5.2 * k) + 0.5 * t) - 5.0};
    if (centre.z > -0.2) continue;  // beside or behind the eye
    const WindowPoint w = project_eye(centre);
    if (!w.inside() || cube_at[w.py() * frame_width + w.px()]) continue;
    const int at = (w.py() * frame_width + w.px()) * 4;
    // Colour 1 lit by at least the two ambient terms (0.2 + 0.2), at alpha 0.4.
    for (int c = 0; c < 3; ++c) {
      if (without[at + c] < 200) {
        EXPECT_GE(with_sprites[at + c] - without[at + c], 38) << "sprite " << i;
      }
    }
    ++centres_checked;
  }
  EXPECT_GT(centres_checked, 40);
}

}  // namespace
