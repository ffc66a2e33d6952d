// The show's frame path and its fixed steps: the creatures (scene 3) take one
// step per frame on a jittery 60 Hz display, and reach the same state at any
// frame rate, a window drawing as fast as it can included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "runtime/demo_state.h"
#include "scenes/cube_creatures.h"
#include "show/frame.h"
#include "show/step_clock.h"
#include "tests/runtime/render_test_support.h"

namespace {

constexpr uint32_t showing_ms = 96000;  // scene 3's hold

// The creatures' state that the steps carry: every body angle and pulse and
// every arm cube's angle (the arms lag the bodies by 3 to 24 steps).
std::vector<float> creature_state() {
  std::vector<float> state;
  for (int i = 0; i < cube_creatures_count(); ++i) {
    const Creature& c = cube_creatures_creature(i);
    state.insert(state.end(), {c.angle_x, c.angle_y, c.angle_z, c.pulse});
    for (const ArmSegment& s : c.segments) state.insert(state.end(), s.angle, s.angle + 3);
  }
  return state;
}

// The centre creature's x angle after steps first .. last, each at its time.
float centre_x_after_steps(uint64_t first, uint64_t last) {
  float x = 0.0f;
  for (uint64_t k = first; k <= last; ++k) {
    x = static_cast<float>(x + 1.6 * std::sin(1.1 * time_angle_at(step_time_ms(k))));
  }
  return x;
}

// Starts scene 3 afresh with the step due at `ms`, on a frame at `ms`.
void start_showing_at(uint32_t ms) {
  demo.current_scene = -1;
  restart_steps_at(ms);
  offscreen_render_at(ms);
}

TEST(ShowSteps, JitteryDisplayAtSixtyHertzStepsTheCreaturesOncePerFrame) {
  open_offscreen(64, 48);
  std::mt19937 random(3);
  std::uniform_real_distribution<double> jitter(-3.0, 3.0);
  for (double phase : {0.5, 4.0, 8.0, 12.5, 16.0}) {
    SCOPED_TRACE(phase);
    const double start = showing_ms + phase;
    const auto first_ms = static_cast<uint32_t>(start);
    start_showing_at(first_ms);
    const uint64_t first_step = steps_due_by(first_ms) - 1;
    ASSERT_EQ(demo.current_scene, 3);
    for (int n = 1; n <= 45; ++n) {
      offscreen_render_at(static_cast<uint32_t>(start + n * 1000.0 / 60.0 + jitter(random)));
      // One step a frame: after frame n the steps run are first .. first + n.
      ASSERT_EQ(cube_creatures_creature(0).angle_x,
                centre_x_after_steps(first_step, first_step + static_cast<uint64_t>(n)))
          << "frame " << n << " at " << demo.elapsed_ms << " ms";
    }
  }
}

// Frames at 60 a second, at 20, at 500 (a window without vertical sync on a
// fast machine) and at random intervals of 1 to 40 ms all leave the creatures
// where the steps due by the last frame's time put them: the same speed.
TEST(ShowSteps, EveryFrameRateReachesTheSameCreatures) {
  open_offscreen(64, 48);
  constexpr uint32_t end_ms = showing_ms + 1500;  // a step's time
  ASSERT_EQ(step_time_ms(steps_due_by(end_ms) - 1), end_ms);
  std::mt19937 random(9);
  std::uniform_int_distribution<uint32_t> interval(1, 40);
  std::vector<std::vector<uint32_t>> runs;
  for (double hz : {60.0, 20.0, 500.0}) {
    std::vector<uint32_t> times;
    for (int n = 0; showing_ms + n * 1000.0 / hz < end_ms; ++n) {
      times.push_back(showing_ms + static_cast<uint32_t>(n * 1000.0 / hz));
    }
    runs.push_back(times);
  }
  // The last of them 25 ms or more before the end: a frame about one step after
  // the last may leave a second due step for the next frame (step_clock.h).
  std::vector<uint32_t> unsteady{showing_ms};
  while (unsteady.back() + 40 + 25 < end_ms) unsteady.push_back(unsteady.back() + interval(random));
  runs.push_back(unsteady);

  std::vector<float> reference;
  for (std::vector<uint32_t>& times : runs) {
    times.push_back(end_ms);
    start_showing_at(times.front());
    for (size_t i = 1; i < times.size(); ++i) offscreen_render_at(times[i]);
    const uint64_t steps = steps_due_by(end_ms) - steps_due_by(showing_ms) + 1;
    EXPECT_EQ(cube_creatures_creature(0).angle_x,
              centre_x_after_steps(steps_due_by(showing_ms) - 1, steps_due_by(end_ms) - 1));
    if (reference.empty()) {
      reference = creature_state();
      ASSERT_EQ(steps, 91u);
    } else {
      EXPECT_EQ(creature_state(), reference) << times.size() << " frames";
    }
  }
}

}  // namespace
