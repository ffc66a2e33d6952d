// Scene 6: the scroll from the activation frame to its rest at 65, the rays
// drawn at activation, and the picture: cubes lower left, the signature line
// resting at the bottom, faint white rays upper right.
#include "scenes/closing_credits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "assets/asset_lookup.h"
#include "show/step_clock.h"
#include "tests/scenes/scene_probe.h"

namespace {

struct ScrollCase {
  uint32_t since_activation_ms;
  float scroll_offset;
};

const ScrollCase scroll_cases[] = {
    {0, 0.0f},
    {256, 0.5f},
    {512, 1.0f},
    {1000, 1000.0f / 512.0f},
    {33279, static_cast<float>(33279.0 / 512.0)},
    {33280, 65.0f},
    {33281, 65.0f},
    {600000, 65.0f},
};

TEST(ClosingCredits, ScrollRunsFromTheSwitchAndRestsAt65) {
  ASSERT_TRUE(open_host());
  // From the timeline's switch, and from a later one: the scroll always counts
  // from the switch, the step that switched, not the frame drawn after it.
  for (uint32_t frame : {137000u, 151234u}) {
    SCOPED_TRACE(frame);
    render_activation_at(frame);
    const uint32_t activation = step_time_ms(steps_due_by(frame) - 1);
    EXPECT_EQ(closing_credits_start_ms(), activation);
    EXPECT_EQ(activation, frame == 137000u ? 137000u : 151233u);
    for (const ScrollCase& c : scroll_cases) {
      offscreen_render_at(activation + c.since_activation_ms);
      EXPECT_EQ(closing_credits_scroll_offset(), c.scroll_offset) << c.since_activation_ms;
    }
  }
}

TEST(ClosingCredits, RaysAreFourDrawsEachAtActivationOnly) {
  ASSERT_TRUE(open_host());
  RandCopy rand;
  Ray expected[burst_ray_count];
  for (Ray& ray : expected) {
    ray.angle = static_cast<float>(rand.next() * 0.010986663);
    ray.axis_x = static_cast<float>((rand.next() - 16383) * 0.000030518509);
    ray.axis_y = static_cast<float>((rand.next() - 16383) * 0.000030518509);
    ray.axis_z = static_cast<float>((rand.next() - 16383) * 0.000030518509);
  }
  render_activation_at(140000);
  EXPECT_EQ(demo_rand_state(), rand.state) << "1332 draws";
  const Ray* rays = closing_credits_rays();
  for (int i = 0; i < burst_ray_count; ++i) {
    ASSERT_EQ(rays[i].angle, expected[i].angle) << "ray " << i;
    ASSERT_EQ(rays[i].axis_x, expected[i].axis_x) << "ray " << i;
    ASSERT_EQ(rays[i].axis_y, expected[i].axis_y) << "ray " << i;
    ASSERT_EQ(rays[i].axis_z, expected[i].axis_z) << "ray " << i;
    ASSERT_GE(rays[i].angle, 0.0f);
    ASSERT_LE(rays[i].angle, 360.0f);
  }
  const uint32_t after_activation = demo_rand_state();
  offscreen_render_at(140500);
  offscreen_render_at(141000);
  EXPECT_EQ(demo_rand_state(), after_activation) << "no draws while shown";
}

TEST(ClosingCredits, CubeClusterSitsLowerLeftInDarkBlue) {
  ASSERT_TRUE(open_host());
  render_activation_at(137000);
  for (uint32_t ms : {140000u, 150000u, 171000u}) {
    offscreen_render_at(ms);
    const WindowPoint core = project([] { glTranslatef(-1.6f, -1.0f, -3.0f); }, 0, 0, 0);
    ASSERT_TRUE(core.inside());
    EXPECT_LT(core.x, frame_width / 3.0);
    EXPECT_LT(core.y, frame_height / 2.0);
    const Rgb p = pixel_at(core);
    EXPECT_GT(p.b, p.r + 15) << ms << ": " << p.r << " " << p.g << " " << p.b;
    EXPECT_GT(p.b, p.g + 15) << ms;
  }
}

// Window position of the point on the second page at texel column u, row v,
// once the scroll has come to rest.
WindowPoint resting_page_point(double u, double v) {
  const double x = -4.0 + 8.0 * u / 256.0;
  const double y = -16.0 - 32.0 * v / 1024.0 + (65.0 - 20.0);
  return project([] { glTranslatef(0.0f, 0.0f, -5.0f); }, x, y, 0.0);
}

TEST(ClosingCredits, SignatureLineOfTheSecondPageRestsAtTheBottom) {
  ASSERT_TRUE(open_host());
  render_activation_at(137000);
  offscreen_render_at(137000 + 40000);
  ASSERT_EQ(closing_credits_scroll_offset(), 65.0f);
  // The page's lower edge rests just inside the view's lower edge.
  const WindowPoint lower_edge = resting_page_point(128, 1024);
  EXPECT_GT(lower_edge.y, 0.0);
  EXPECT_LT(lower_edge.y, 0.03 * frame_height);
  // Rows 830..1023 are in view, row 828 and above are not.
  EXPECT_LT(resting_page_point(128, 830).y, frame_height);
  EXPECT_GT(resting_page_point(128, 828).y, frame_height);

  // Where the picture's signature line has solid lettering, the screen glows
  // grey; where the picture is black above it, the screen stays dark. Only
  // the right half is looked at: the cube cluster tumbles over the left.
  const AssetBytes page = find_asset(asset_credits_bottom);
  ASSERT_EQ(page.size, 256u * 1024u * 3u);
  auto texel = [&](int u, int v) { return page.data[(v * 256 + u) * 3]; };
  auto solid = [&](int u, int v) {
    for (int dv = -1; dv <= 1; ++dv) {
      for (int du = -1; du <= 1; ++du) {
        if (texel(u + du, v + dv) < 160) return false;
      }
    }
    return true;
  };
  int lettering = 0;
  int glowing = 0;
  for (int v = 984; v <= 1012; ++v) {
    for (int u = 150; u < 254; ++u) {
      if (!solid(u, v)) continue;
      ++lettering;
      const Rgb p = pixel_at(resting_page_point(u + 0.5, v + 0.5));
      if (p.r > 60 && std::abs(p.r - p.g) < 12 && std::abs(p.g - p.b) < 12) ++glowing;
    }
  }
  ASSERT_GT(lettering, 20) << "the signature line has lettering";
  EXPECT_GT(glowing, lettering * 9 / 10) << lettering;
  int dark = 0;
  int looked = 0;
  for (int v = 968; v <= 980; v += 4) {
    for (int u = 150; u < 250; u += 4) {
      ASSERT_LT(texel(u, v), 10) << "the picture is black here";
      ++looked;
      if (pixel_at(resting_page_point(u + 0.5, v + 0.5)).r < 30) ++dark;
    }
  }
  EXPECT_GT(dark, looked * 9 / 10);
}

TEST(ClosingCredits, RaysAreFaintWhiteWedgesAroundTheBurstCentre) {
  ASSERT_TRUE(open_host());
  render_activation_at(137000);
  for (uint32_t ms : {140000u, 152000u, 165000u}) {
    SCOPED_TRACE(ms);
    offscreen_render_at(ms);
    const double t = demo.time_angle;
    const WindowPoint centre = project(
        [&] {
          glTranslatef(0.0f, 0.0f, -5.0f);
          glTranslatef(static_cast<float>(2.0 + 1.4 * std::sin(2.0 * t)),
                       static_cast<float>(1.1 + 1.7 * std::sin(0.5 * t)),
                       static_cast<float>(-2.5 + 0.5 * std::sin(t)));
        },
        0, 0, 0);
    ASSERT_TRUE(centre.inside());
    // Around the centre the rays overlap: white, brighter near the root, and
    // faint (each ray adds at most alpha 0.05 of its lit colour).
    int lit = 0;
    int grey = 0;
    int sum = 0;
    for (int dy = -6; dy <= 6; dy += 3) {
      for (int dx = -6; dx <= 6; dx += 3) {
        const Rgb p = pixel(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy);
        if (p.r > 0) ++lit;
        if (std::abs(p.r - p.g) <= 3 && std::abs(p.g - p.b) <= 3) ++grey;
        sum += p.r;
      }
    }
    EXPECT_GT(lit, 15) << "rays meet at the centre";
    EXPECT_EQ(grey, 25) << "white rays on black";
    EXPECT_LT(sum / 25, 200) << "faint";
  }
}

// Share of the lower-left quarter (the cube cluster) that changes strongly
// between two frames.
double cluster_change(uint32_t from_ms, uint32_t to_ms) {
  static uint8_t before[frame_width * frame_height * 4];
  offscreen_render_at(from_ms);
  std::copy(offscreen_pixels(), offscreen_pixels() + sizeof before, before);
  offscreen_render_at(to_ms);
  int changed = 0;
  for (int y = 0; y < frame_height / 2; ++y) {
    for (int x = 0; x < frame_width / 2; ++x) {
      const int i = (y * frame_width + x) * 4;
      if (std::abs(offscreen_pixels()[i + 2] - before[i + 2]) > 40) ++changed;
    }
  }
  return static_cast<double>(changed) / (frame_width * frame_height / 4);
}

// Every 4 s the cluster's turning axis passes through zero; the half-turn
// must go on smoothly through that frame instead of snapping back unturned.
TEST(ClosingCredits, CubeClusterTurnsSmoothlyWhereItsAxisPassesZero) {
  ASSERT_TRUE(open_host());
  render_activation_at(137000);
  for (uint32_t zero_ms : {140000u, 144000u, 200000u}) {
    SCOPED_TRACE(zero_ms);
    const double step = cluster_change(zero_ms - 16, zero_ms + 16);
    EXPECT_LT(cluster_change(zero_ms - 16, zero_ms), step + 0.02);
    EXPECT_LT(cluster_change(zero_ms, zero_ms + 16), step + 0.02);
  }
}

}  // namespace

namespace {

double clock_angle(uint64_t ms) { return static_cast<double>(ms) * 0.0015707963267948967; }

// The burst's spin turns smoothly however long the credits stay up: one frame
// later (16 ms) each angle has moved by its rate times the clock's step, also
// after 100 hours, where a float of the unreduced angle moves by 2 or 0 degrees.
TEST(ClosingCreditsSpin, StepsStayEvenAfterAHundredHours) {
  const struct {
    const char* axis;
    double rate;
    float RaySpin::*angle;
  } axes[] = {{"x", 36.0, &RaySpin::x}, {"y", 23.0, &RaySpin::y}, {"z", 29.0, &RaySpin::z}};
  for (uint64_t start_ms : {uint64_t{1000}, uint64_t{36000000}, uint64_t{360000000}}) {
    for (int frame = 0; frame < 60; ++frame) {
      const double t0 = clock_angle(start_ms + 16u * frame);
      const double t1 = clock_angle(start_ms + 16u * (frame + 1));
      const RaySpin a = closing_credits_ray_spin(t0);
      const RaySpin b = closing_credits_ray_spin(t1);
      for (const auto& axis : axes) {
        SCOPED_TRACE(testing::Message()
                     << "axis " << axis.axis << ", " << start_ms << " ms + frame " << frame);
        EXPECT_GE(a.*axis.angle, 0.0f);
        EXPECT_LT(a.*axis.angle, 360.0f);
        const double step =
            std::fmod(static_cast<double>(b.*axis.angle) - a.*axis.angle + 360.0, 360.0);
        EXPECT_NEAR(step, axis.rate * (t1 - t0), 1e-3);
      }
    }
  }
}

// Within the first turn the reduction changes nothing: the same floats as
// 36 t, 23 t and 29 t.
TEST(ClosingCreditsSpin, TheFirstTurnIsUnchanged) {
  for (double t : {0.0, 0.5, 3.0, 9.9}) {
    const RaySpin s = closing_credits_ray_spin(t);
    EXPECT_EQ(s.x, static_cast<float>(36.0 * t)) << t;
    EXPECT_EQ(s.y, static_cast<float>(23.0 * t)) << t;
    EXPECT_EQ(s.z, static_cast<float>(29.0 * t)) << t;
  }
}

}  // namespace
