// The show's fixed steps: when each is due, and how many a frame runs at the
// capture's rates, on a jittery 60 Hz display and at any other rate.
#include "show/step_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

// A capture's frame n at `fps`, as the capture's frame clock puts it.
uint32_t capture_frame_ms(uint64_t n, uint32_t fps) {
  return static_cast<uint32_t>(n * 1000u / fps);
}

TEST(StepClock, StepKIsFrameKAtSixtyFramesASecond) {
  for (uint64_t k = 0; k < 200000; ++k) {
    ASSERT_EQ(step_time_ms(k), capture_frame_ms(k, 60)) << k;
    ASSERT_EQ(steps_due_by(step_time_ms(k)), k + 1) << k;
    if (k > 0) {
      ASSERT_EQ(steps_due_by(step_time_ms(k) - 1), k) << k;
    }
  }
  EXPECT_EQ(steps_due_by(0), 1u);
  EXPECT_EQ(steps_due_by(15), 1u);
  EXPECT_EQ(steps_due_by(16), 2u);
  EXPECT_EQ(steps_due_by(UINT32_MAX), (uint64_t{UINT32_MAX} + 1) * 60 / 1000 + 1);
}

// At 30, 60 and 120 frames a second every frame that falls on a step's time
// shows exactly the steps up to it, as a 60 fps frame of the same time does,
// and the steps run in order without a gap.
TEST(StepClock, CaptureRatesShowTheStepsUpToEachFramesTime) {
  struct RateCase {
    uint32_t fps;
    uint64_t steps_per_frame_on_steps;  // steps a frame on a step's time runs
  };
  for (const RateCase c : {RateCase{30, 2}, RateCase{60, 1}, RateCase{120, 1}}) {
    SCOPED_TRACE(c.fps);
    StepClock clock;
    uint64_t on_step_times = 0;
    for (uint64_t n = 0; n < 20u * 60u * c.fps; ++n) {
      const uint32_t ms = capture_frame_ms(n, c.fps);
      const uint64_t before = clock.steps_done;
      const StepRange range = steps_for_frame(clock, ms);
      ASSERT_EQ(range.first, before) << "no step skipped or run twice";
      ASSERT_EQ(range.end, clock.steps_done);
      const uint64_t k = steps_due_by(ms) - 1;  // the last step due by then
      if (step_time_ms(k) != ms) continue;
      ++on_step_times;
      ASSERT_EQ(clock.steps_done, k + 1) << "frame " << n << " at " << ms << " ms";
      if (n > 0) {
        ASSERT_EQ(range.end - range.first, c.steps_per_frame_on_steps) << n;
      }
    }
    EXPECT_EQ(on_step_times, c.fps == 120 ? 20u * 60u * 60u : 20u * 60u * c.fps);
  }
}

// A 60 Hz display whose frames jitter by up to 3 ms either way, at every phase
// of the clock against the steps: one step on every frame after the first.
// Half the frames jitter by the whole 3 ms, the hardest case.
TEST(StepClock, JitteryDisplayAtSixtyHertzTakesOneStepEveryFrame) {
  std::mt19937 random(26);
  std::uniform_real_distribution<double> anywhere(-3.0, 3.0);
  const auto jitter = [&anywhere](std::mt19937& r) {
    const double j = anywhere(r);
    return r() % 2 == 0 ? j : (j < 0 ? -3.0 : 3.0);
  };
  for (double phase = 0.0; phase < 1000.0 / 60.0; phase += 0.125) {
    SCOPED_TRACE(phase);
    StepClock clock;
    const double start = 5000.0 + phase;  // mid-show, anywhere against the steps
    steps_for_frame(clock, static_cast<uint32_t>(start));
    for (int n = 1; n < 6000; ++n) {
      // The clock reads whole milliseconds.
      const auto ms = static_cast<uint32_t>(start + n * 1000.0 / 60.0 + jitter(random));
      const StepRange range = steps_for_frame(clock, ms);
      ASSERT_EQ(range.end - range.first, 1u) << "frame " << n << " at " << ms << " ms";
    }
  }
}

// At any other rate, jittery or not, a frame shows the steps due by its time
// give or take the slack: the motion keeps the clock's speed.
TEST(StepClock, EveryRateKeepsTheStepsWithinTheSlackOfTheClock) {
  std::mt19937 random(60);
  for (uint32_t hz : {20u, 24u, 25u, 30u, 48u, 50u, 59u, 60u, 61u, 72u, 75u, 90u, 100u, 120u,
                      144u, 165u, 240u, 500u}) {
    for (double jitter_ms : {0.0, 3.0}) {
      SCOPED_TRACE(::testing::Message() << hz << " Hz, jitter " << jitter_ms);
      std::uniform_real_distribution<double> jitter(-jitter_ms, jitter_ms);
      StepClock clock;
      uint32_t last = 0;
      for (int n = 0; n < 30 * static_cast<int>(hz); ++n) {
        auto ms = static_cast<uint32_t>(10.0 + n * 1000.0 / hz + jitter(random));
        if (ms < last) ms = last;  // the clock never goes back
        last = ms;
        steps_for_frame(clock, ms);
        const uint64_t due = steps_due_by(ms);
        ASSERT_GE(clock.steps_done, 1u);
        // The last step run is at most the slack ahead of the clock ...
        ASSERT_LE(step_time_ms(clock.steps_done - 1), ms + step_slack_ms) << n;
        // ... and every step more than the slack behind it has run.
        ASSERT_GE(clock.steps_done + 1, due) << n;
        if (clock.steps_done < due) {
          ASSERT_GE(step_time_ms(clock.steps_done) + step_slack_ms, ms);
        }
      }
    }
  }
}

TEST(StepClock, FirstFrameRunsEveryStepDueAndTheSameTimeAgainRunsNone) {
  StepClock clock;
  const StepRange first = steps_for_frame(clock, 1000);
  EXPECT_EQ(first.first, 0u);
  EXPECT_EQ(first.end, 61u);  // steps at 0, 16, 33, ... 1000 ms
  const StepRange again = steps_for_frame(clock, 1000);
  EXPECT_EQ(again.first, again.end);
  EXPECT_EQ(clock.steps_done, 61u);
}

TEST(StepClock, ClockThatGoesBackGoesOnFromTheStepDueThen) {
  StepClock clock;
  steps_for_frame(clock, 90000);
  const StepRange back = steps_for_frame(clock, 2000);
  EXPECT_EQ(back.first, 120u);
  EXPECT_EQ(back.end, 121u);
  const StepRange next = steps_for_frame(clock, 2016);
  EXPECT_EQ(next.first, 121u);
  EXPECT_EQ(next.end, 122u);
}

}  // namespace
