// Scene 4: the star stream drawn from the shared generator, its step-counted
// flight and re-launch, the ring of 17 slabs and the figure's orbit.
#include "scenes/walking_figure.h"

#include <gtest/gtest.h>

#include <cmath>

#include "show/step_clock.h"
#include "tests/scenes/scene_probe.h"

namespace {

constexpr double velocity_unit = 1.840908672520756e-05;

struct ForetoldStream {
  StarParticle stars[star_particle_count];
  uint8_t colours[star_particle_count][4];
  RandCopy rand;
  int relaunches = 0;

  void draw_velocity(StarParticle& p) {
    p.vx = static_cast<float>((rand.next() % 10000 - 5000) * velocity_unit);
    p.vy = static_cast<float>((rand.next() % 10000 - 5000) * velocity_unit);
    p.vz = static_cast<float>((rand.next() % 5000) * velocity_unit + 0.02);
  }
  void activate() {
    for (int n = 0; n < star_particle_count; ++n) {
      StarParticle& p = stars[n];
      draw_velocity(p);
      p.x = static_cast<float>((rand.next() % 177) * static_cast<double>(p.vx));
      p.y = static_cast<float>((rand.next() % 177) * static_cast<double>(p.vy));
      p.z = static_cast<float>((rand.next() % 177) * static_cast<double>(p.vz));
      colours[n][0] = static_cast<uint8_t>(rand.next() % 224);
      colours[n][1] = static_cast<uint8_t>(224 + rand.next() % 32);
      colours[n][2] = 63;
      colours[n][3] = 127;
    }
  }
  void advance() {
    for (StarParticle& p : stars) {
      p.x += p.vx;
      p.y += p.vy;
      p.z += p.vz;
      if (p.z > 15.0f) {
        p.x = p.y = p.z = 0.0f;
        draw_velocity(p);
        ++relaunches;
      }
    }
  }
};

void expect_stream_is(const ForetoldStream& expected) {
  const StarParticle* stars = walking_figure_stars();
  int mismatches = 0;
  for (int n = 0; n < star_particle_count; ++n) {
    const StarParticle& a = stars[n];
    const StarParticle& e = expected.stars[n];
    if (a.x != e.x || a.y != e.y || a.z != e.z || a.vx != e.vx || a.vy != e.vy || a.vz != e.vz) {
      if (++mismatches <= 3)
        ADD_FAILURE() << "particle " << n << " z " << a.z << " expected " << e.z;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(demo_rand_state(), expected.rand.state) << "number of generator draws";
}

TEST(WalkingFigure, ActivationDrawsEightNumbersPerParticleThenEveryStepFliesOnce) {
  ASSERT_TRUE(open_host());
  static ForetoldStream expected;
  expected.rand = RandCopy{};
  expected.relaunches = 0;
  expected.activate();
  expected.advance();  // the activation frame's step flies them once too
  render_activation_at(88000);
  expect_stream_is(expected);
  const uint8_t(*colours)[4] = walking_figure_star_colours();
  for (int n = 0; n < star_particle_count; ++n) {
    for (int c = 0; c < 4; ++c) ASSERT_EQ(colours[n][c], expected.colours[n][c]) << n << "/" << c;
  }
  // Random ages: some particles start beyond 15 and go back to the emitter at once.
  EXPECT_GT(expected.relaunches, 0);

  // Steps, not frames: 120 frames a second fly once every second frame, 30
  // twice a frame, and a frame at the same clock again not at all.
  const uint64_t first_step = steps_due_by(88000);
  for (uint64_t n = 1; n <= 40; ++n) {
    offscreen_render_at(88000 + static_cast<uint32_t>(n * 1000 / 120));
    if (n % 2 == 0) expected.advance();
  }
  expect_stream_is(expected);
  for (uint64_t n = 1; n <= 10; ++n) {
    offscreen_render_at(88000 + static_cast<uint32_t>((20 + 2 * n) * 1000 / 60));
    offscreen_render_at(88000 + static_cast<uint32_t>((20 + 2 * n) * 1000 / 60));
    expected.advance();
    expected.advance();
  }
  expect_stream_is(expected);
  EXPECT_EQ(steps_due_by(demo.elapsed_ms) - first_step, 40u);
  EXPECT_GT(expected.relaunches, 100);
}

TEST(WalkingFigure, ParticlesRelaunchOnlyBeyondFifteen) {
  ASSERT_TRUE(open_host());
  render_activation_at(126000);
  static StarParticle before[star_particle_count];
  int relaunched = 0;
  int near_edge_kept = 0;
  for (uint64_t step = 1; step <= 60; ++step) {
    std::copy(walking_figure_stars(), walking_figure_stars() + star_particle_count, before);
    const uint32_t state_before = demo_rand_state();
    offscreen_render_at(step_time_ms(steps_due_by(126000) - 1 + step));
    const StarParticle* after = walking_figure_stars();
    RandCopy rand{state_before};
    for (int n = 0; n < star_particle_count; ++n) {
      const float z = before[n].z + before[n].vz;
      if (z > 15.0f) {
        ++relaunched;
        EXPECT_EQ(after[n].x, 0.0f);
        EXPECT_EQ(after[n].y, 0.0f);
        EXPECT_EQ(after[n].z, 0.0f);
        rand.next();
        rand.next();
        rand.next();
        EXPECT_GE(after[n].vz, 0.02f);
      } else {
        if (z > 14.9f) ++near_edge_kept;
        EXPECT_EQ(after[n].z, z) << "particle " << n;
        EXPECT_EQ(after[n].vz, before[n].vz);
      }
    }
    EXPECT_EQ(demo_rand_state(), rand.state) << "three draws per relaunch, none otherwise";
  }
  EXPECT_GT(relaunched, 0);
  EXPECT_GT(near_edge_kept, 0) << "particles just short of 15 fly on";
}

TEST(WalkingFigure, RingHasExactlySeventeenSlabs) {
  ASSERT_TRUE(open_host());
  render_activation_at(90000);
  EXPECT_EQ(walking_figure_ring_slab_count(), 17);
  // The float sum lands just past 360 after the 17th slab, not just below it.
  float c = 0.0f;
  for (int i = 0; i < 17; ++i) c = static_cast<float>(c + 21.176470588235293);
  EXPECT_GE(c, 360.0f);
}

// The figure's frame: the emitter translation, the orbit and the step out to
// the ring's radius.
void place_figure(double orbit_degrees) {
  glTranslatef(0.0f, 0.0f, -15.0f);
  glRotatef(static_cast<float>(orbit_degrees), 0.0f, 1.0f, 0.0f);
  glTranslatef(0.0f, 0.0f, 8.0f);
}

bool is_figure_blue(const Rgb& p) { return p.b > 60 && p.b > p.r + 30 && p.b > p.g + 20; }
bool is_slab_pink(const Rgb& p) { return p.r > 60 && p.r > p.g + 30 && p.b > p.g + 20; }

TEST(WalkingFigure, FigureOrbitsAtThirteenStrideAnglesAndTheRingTurnsBack) {
  ASSERT_TRUE(open_host());
  // Moments where the figure walks in front of the emitter, on either side.
  for (uint32_t ms : {88000u, 89500u, 131000u}) {
    SCOPED_TRACE(ms);
    render_activation_at(ms);
    offscreen_render_at(ms);
    const double a = static_cast<float>(2.0 * demo.time_angle);
    const double orbit = 13.0 * a;
    // The body's second cube, 0.8 above the figure's feet level origin.
    const WindowPoint body = project([&] { place_figure(orbit); }, 0.0, 0.8, 0.0);
    ASSERT_TRUE(body.inside()) << body.x << "," << body.y;
    EXPECT_TRUE(is_figure_blue(pixel_at(body)))
        << pixel_at(body).r << " " << pixel_at(body).g << " " << pixel_at(body).b;
    // Where a figure turning the other way would stand there is no figure.
    const WindowPoint mirrored = project([&] { place_figure(-orbit); }, 0.0, 0.8, 0.0);
    if (mirrored.inside() && std::fabs(mirrored.x - body.x) > 40) {
      EXPECT_FALSE(is_figure_blue(pixel_at(mirrored)));
    }

    // The slab nearest the eye, on the ring turning at -7 stride angles.
    int nearest = 0;
    double nearest_depth = 2.0;
    WindowPoint slab{};
    for (int i = 0; i < 17; ++i) {
      const WindowPoint w = project(
          [&] {
            glTranslatef(0.0f, 0.0f, -15.0f);
            glRotatef(static_cast<float>(-7.0 * a), 0.0f, 1.0f, 0.0f);
            glTranslatef(0.0f, -2.6f, 0.0f);
            glRotatef(static_cast<float>(i * (360.0 / 17.0)), 0.0f, 1.0f, 0.0f);
            glTranslatef(0.0f, 0.0f, 8.0f);
          },
          0.0, 0.0, 0.0);
      if (w.depth < nearest_depth) {
        nearest_depth = w.depth;
        nearest = i;
        slab = w;
      }
    }
    ASSERT_TRUE(slab.inside()) << "slab " << nearest;
    EXPECT_TRUE(is_slab_pink(pixel_at(slab)))
        << pixel_at(slab).r << " " << pixel_at(slab).g << " " << pixel_at(slab).b;
  }
}

}  // namespace
