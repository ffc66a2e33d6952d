// Scene 3: the reset at activation, the step-counted arm lag, the body's
// turning, the swell on sync value 98 and the swarm's placement on screen.
#include "scenes/cube_creatures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "show/step_clock.h"
#include "tests/scenes/scene_probe.h"

namespace {

// One creature's body angles and pulse on one frame, kept per frame so that later frames can
// compare each arm ring with the body pose it lags behind.
struct BodyPose {
  float angle[3];
  float pulse;
};

// Frame f (1 = the activation frame, at step time `start`) of a 60 Hz
// display, one step each, is drawn at this clock value.
uint32_t frame_ms(uint32_t start, int f) {
  // steps_due_by(start) - 1 is the last step due by `start`, the one that activates the scene;
  // frame f is f - 1 steps after it, so f = 1 gives that step's own time.
  return step_time_ms(steps_due_by(start) - 1 + static_cast<uint64_t>(f - 1));
}

TEST(CubeCreatures, ActivationResetsAllThirteenToTheRestPose) {
  ASSERT_TRUE(open_host());
  render_activation_at(94000);
  for (int f = 2; f <= 30; ++f) offscreen_render_at(frame_ms(94000, f));
  // Thirty frames bend the arms first, so the reset checked next has real work to undo.
  ASSERT_NE(cube_creatures_creature(0).segments[47].angle[0], 0.0f) << "the arms have moved";

  render_activation_at(115000);
  EXPECT_EQ(cube_creatures_count(), 13);
  float distance = 1.0f;
  float ring_scale = 0.8f;
  // Ring k holds segments 6k..6k+5; direction m lies on axis m / 2, positive for even m. The
  // distance grows by each ring's scale: ring 0 at 1 with scale 0.8, ring 1 at 1.8 with 0.64, ring
  // 2 at 2.44.
  for (int k = 0; k < creature_arm_rings; ++k) {
    for (int i = 0; i < 13; ++i) {
      const Creature& c = cube_creatures_creature(i);
      EXPECT_EQ(c.size, i == 0 ? 0.6f : 0.15f);
      EXPECT_EQ(c.segment_count, 48);
      EXPECT_EQ(c.pulse, 1.0f);
      for (int m = 0; m < creature_arm_directions; ++m) {
        const ArmSegment& s = c.segments[6 * k + m];
        const int axis = m / 2;
        const float sign = (m % 2 == 0) ? 1.0f : -1.0f;
        for (int a = 0; a < 3; ++a) {
          EXPECT_EQ(s.rest[a], a == axis ? sign * distance : 0.0f)
              << "creature " << i << " segment " << 6 * k + m;
          EXPECT_EQ(s.angle[a], 0.0f) << "arms straight on the first frame";
        }
        EXPECT_EQ(s.scale, ring_scale);
        EXPECT_EQ(s.pulse, 1.0f);
      }
    }
    // The expected values are built in the same float steps, since the checks above compare
    // exactly.
    distance = distance + ring_scale;
    ring_scale = static_cast<float>(ring_scale * 0.8);
  }
  // Segment 42 is ring 7 along +x: 1 + 0.8 + ... + 0.8^7 = 5 - 4 * 0.8^7, with scale 0.8^8.
  EXPECT_NEAR(cube_creatures_creature(0).segments[42].rest[0], 5.0 - 4.0 * std::pow(0.8, 7), 1e-5);
  EXPECT_NEAR(cube_creatures_creature(0).segments[42].scale, std::pow(0.8, 8), 1e-6);
}

TEST(CubeCreatures, BodiesTurnByTheirIncrementsOncePerStepAtTheStepsTime) {
  ASSERT_TRUE(open_host());
  render_activation_at(100000);
  const double t = demo.time_angle;
  const Creature& centre = cube_creatures_creature(0);
  // The reset starts each angle at zero and the activation frame takes one step, so each angle
  // equals a single increment at the activation time.
  EXPECT_EQ(centre.angle_x, static_cast<float>(1.6 * std::sin(1.1 * t)));
  EXPECT_EQ(centre.angle_y, static_cast<float>(1.5 * std::cos(0.5 * t + 2.423)));
  EXPECT_EQ(centre.angle_z, static_cast<float>(1.3 * std::sin(0.7 * t)));
  // Creature 7 has its own amplitudes and phases on every axis.
  const Creature& seventh = cube_creatures_creature(7);
  EXPECT_EQ(seventh.angle_x, static_cast<float>(1.5 * std::sin(1.1 * t + 0.7)));
  EXPECT_EQ(seventh.angle_y, static_cast<float>(1.2 * std::cos(0.5 * t + 2.423)));
  EXPECT_EQ(seventh.angle_z, static_cast<float>(0.9 * std::sin(0.7 * t + 0.56)));
  // More frames before the next step's time take no step: they add nothing.
  const float first_x = seventh.angle_x;
  // Both times come before the next step is due.
  offscreen_render_at(100000);
  offscreen_render_at(100008);
  EXPECT_EQ(seventh.angle_x, first_x);
  // A frame three steps on takes the three, each with its own time's increment.
  float expected_x = first_x;
  for (uint32_t ms : {100016u, 100033u, 100050u}) {
    // Exactly one step falls at each of these times, so each adds exactly one increment, taken at
    // its own clock value.
    ASSERT_EQ(steps_due_by(ms) - steps_due_by(ms - 1), 1u) << ms << " is a step's time";
    expected_x = static_cast<float>(expected_x + 1.5 * std::sin(1.1 * time_angle_at(ms) + 0.7));
  }
  // One frame that is three steps late takes all three at once.
  offscreen_render_at(100050);
  EXPECT_EQ(seventh.angle_x, expected_x);
}

TEST(CubeCreatures, RingKShowsTheBodyPoseOfThreeTimesKPlusOneStepsBefore) {
  ASSERT_TRUE(open_host());
  constexpr int frames = 30;
  std::vector<BodyPose> poses[13];
  for (int f = 1; f <= frames; ++f) {
    if (f == 1) {
      render_activation_at(96000);
    } else {
      offscreen_render_at(frame_ms(96000, f));
    }
    for (int i = 0; i < 13; ++i) {
      const Creature& c = cube_creatures_creature(i);
      poses[i].push_back({{c.angle_x, c.angle_y, c.angle_z}, c.pulse});
      for (int k = 0; k < creature_arm_rings; ++k) {
        const int source = f - 3 * (k + 1);  // frame whose body pose ring k shows now
        for (int m = 0; m < creature_arm_directions; ++m) {
          const ArmSegment& s = c.segments[6 * k + m];
          for (int a = 0; a < 3; ++a) {
            // Until the source frame exists the ring still shows the rest pose, with all angles
            // zero.
            const float expected = source >= 1 ? poses[i][source - 1].angle[a] : 0.0f;
            ASSERT_EQ(s.angle[a], expected) << "frame " << f << " creature " << i << " ring " << k;
          }
        }
        // The first frame on which ring k turns is 3k + 4.
        const float* ring_angle = c.segments[6 * k].angle;
        // Ring k first turns at frame 3k + 4, whose source is frame 1, where the body has already
        // taken one nonzero step; for ring 0 that is frame 4.
        const bool turned = ring_angle[0] != 0.0f || ring_angle[1] != 0.0f || ring_angle[2] != 0.0f;
        EXPECT_EQ(turned, f >= 3 * k + 4) << "frame " << f << " creature " << i << " ring " << k;
      }
    }
  }
}

// The swell sets the pulse to 1.4 and the same step shrinks it once: 0.4 * 0.935 + 1 = 1.374.
const float swollen = static_cast<float>((1.4f - 1.0) * 0.935 + 1.0);

TEST(CubeCreatures, OnlySyncValue98SwellsTheCreaturesAndIsCleared) {
  ASSERT_TRUE(open_host());
  render_activation_at(98000);
  // A value other than 98 is neither read as a trigger nor cleared.
  demo.sync_byte = 97;
  offscreen_render_at(frame_ms(98000, 2));
  EXPECT_EQ(demo.sync_byte.load(), 97) << "other values are left alone";
  for (int i = 0; i < 13; ++i) EXPECT_EQ(cube_creatures_creature(i).pulse, 1.0f);

  demo.sync_byte = 98;
  offscreen_render_at(frame_ms(98000, 3));  // trigger step
  EXPECT_EQ(demo.sync_byte.load(), 0) << "a 'b' is consumed";
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(cube_creatures_creature(i).pulse, swollen) << "creature " << i;
    EXPECT_NEAR(swollen, 1.374f, 1e-6f);
    // On the trigger step only the bodies swell; the arms have not yet caught up.
    EXPECT_EQ(cube_creatures_creature(i).segments[0].pulse, 1.0f) << "the arms follow later";
  }
  // The swell runs out along the arms: ring k swells 3 (k + 1) steps later,
  // while the body's excess shrinks by 0.935 a step.
  float body = swollen;
  for (int later = 1; later <= 24; ++later) {
    offscreen_render_at(frame_ms(98000, 3 + later));
    body = static_cast<float>((body - 1.0) * 0.935 + 1.0);
    const Creature& c = cube_creatures_creature(5);
    EXPECT_EQ(c.pulse, body) << later;
    for (int k = 0; k < creature_arm_rings; ++k) {
      // Segment 6k + 3 is ring k's -y arm. It keeps pulse 1 until the lag of 3 (k + 1) steps
      // reaches it, and equals the body's swell exactly on that step.
      const float ring_pulse = c.segments[6 * k + 3].pulse;
      if (later < 3 * (k + 1)) {
        EXPECT_EQ(ring_pulse, 1.0f) << "frame +" << later << " ring " << k;
      } else if (later == 3 * (k + 1)) {
        EXPECT_EQ(ring_pulse, swollen) << "frame +" << later << " ring " << k;
      }
    }
  }
  // After 24 more steps the centre creature's excess has shrunk to 0.374 * 0.935^24.
  EXPECT_NEAR(cube_creatures_creature(0).pulse - 1.0f, 0.374 * std::pow(0.935, 24), 1e-5);
}

TEST(CubeCreatures, SyncValueFromAnotherSceneWaitsForTheNextShowing) {
  ASSERT_TRUE(open_host());
  render_activation_at(112000);  // scene 0 is shown
  demo.sync_byte = 98;
  offscreen_render_at(frame_ms(112000, 2));
  // While another scene is shown, the value stays unread and is not cleared.
  EXPECT_EQ(demo.sync_byte.load(), 98) << "only scene 3 reads it";
  render_activation_at(115000);
  // The activation frame of scene 3 consumes the waiting 98, so every creature swells at once.
  EXPECT_EQ(demo.sync_byte.load(), 0);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(cube_creatures_creature(i).pulse, swollen);
}

// Colour tests by channel order: the centre creature has blue over red over green, the small ones
// red over blue over green.
bool is_centre_purple(const Rgb& p) { return p.b > p.r && p.r > p.g + 10; }
bool is_small_red(const Rgb& p) { return p.r > p.b && p.b > p.g + 10; }

TEST(CubeCreatures, CentreCreatureAtTheMiddleAndSmallOnesThreeUnitsOut) {
  ASSERT_TRUE(open_host());
  demo.sync_byte = 0;
  int centres_seen = 0;
  for (uint32_t ms : {94500u, 97000u, 101000u, 104000u, 107000u, 117000u}) {
    SCOPED_TRACE(ms);
    render_activation_at(ms);
    const double t = demo.time_angle;
    const WindowPoint centre = project([] { glTranslatef(0.0f, 0.0f, -6.0f); }, 0, 0, 0);
    EXPECT_NEAR(centre.x, frame_width / 2.0, 0.5);
    EXPECT_NEAR(centre.y, frame_height / 2.0, 0.5);

    // The small creatures circle the centre at distance 3.
    WindowPoint nearest{0, 0, 2.0};
    bool centre_covered = false;
    for (int i = 1; i < 13; ++i) {
      GLfloat placed[16];
      const WindowPoint w = project(
          [&] {
            glTranslatef(0.0f, 0.0f, -6.0f);
            // Each small creature turns 237 degrees about its own time-varying axis and then moves
            // 3 units along x, which keeps it 3 units from the centre in every direction.
            glRotatef(237.0f, static_cast<float>(std::cos(0.37 * t + 0.47 * i)),
                      static_cast<float>(std::sin(1.07 * i + 0.41 * t)),
                      static_cast<float>(std::sin(1.3 * i + 0.671 * t)));
            glTranslatef(3.0f, 0.0f, 0.0f);
            glGetFloatv(GL_MODELVIEW_MATRIX, placed);
          },
          0, 0, 0);
      // Columns 12..14 of the modelview matrix hold the translation; adding 6 to z measures the
      // distance from the centre creature.
      EXPECT_NEAR(std::hypot(placed[12], placed[13], placed[14] + 6.0), 3.0, 1e-5);
      // A small creature nearer the viewer and within 90 pixels may hide the centre, so that time
      // skips the purple check.
      if (w.depth < centre.depth && std::hypot(w.x - centre.x, w.y - centre.y) < 90)
        centre_covered = true;
      if (w.inside() && w.depth < nearest.depth) nearest = w;
    }
    // The nearest small creature shows its own colour at its body's centre.
    ASSERT_LT(nearest.depth, 2.0);
    const Rgb small = pixel_at(nearest);
    EXPECT_TRUE(is_small_red(small)) << small.r << " " << small.g << " " << small.b;
    if (centre_covered) continue;
    ++centres_seen;
    const Rgb middle = pixel_at(centre);
    EXPECT_TRUE(is_centre_purple(middle)) << middle.r << " " << middle.g << " " << middle.b;
  }
  // At least two of the six times must show the centre creature unhidden.
  EXPECT_GE(centres_seen, 2);
}

}  // namespace
