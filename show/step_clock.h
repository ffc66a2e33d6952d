#pragma once
// The show's steps: motion that the scenes count in frames (the creatures'
// turning and arm lag, the star stream's flight) advances in fixed steps of
// 1/60 s of the show's clock, whatever the display's rate. Step k is due at
// step_time_ms(k), the time of frame k at 60 frames a second, so a display or
// a capture at 60 frames a second takes exactly one step per frame, one at
// 30 takes two, one at 120 takes one every second frame.
//
// A real 60 Hz display does not show its frames at exactly those times: the
// clock's phase is arbitrary and each frame's time jitters by a few
// milliseconds. Counting the steps due at each frame's time alone would then
// take two steps on one frame and none on the next wherever a frame lands
// near a step's time. The rule below keeps one step per frame for a display
// whose frames come about one step apart, by letting the steps run up to
// step_slack_ms ahead of or behind the clock, never further; every other rate
// takes exactly the steps due.
#include <cstdint>

constexpr uint32_t steps_per_second = 60;
// How far a step may run ahead of its time, or be put off past it, to keep a
// display near the step rate at one step a frame: more than the ±3 ms a
// frame's time jitters on either side, plus the clock's whole milliseconds.
constexpr uint32_t step_slack_ms = 7;

// Step k's time on the show's clock, rounded down to the millisecond.
constexpr uint32_t step_time_ms(uint64_t k) {
  return static_cast<uint32_t>(k * 1000u / steps_per_second);
}

// Number of steps whose time is at or before `ms`: steps 0 .. n - 1.
constexpr uint64_t steps_due_by(uint32_t ms) {
  return ((static_cast<uint64_t>(ms) + 1u) * steps_per_second + 999u) / 1000u;
}

struct StepClock {
  uint64_t steps_done = 0;  // steps 0 .. steps_done - 1 have run
  uint32_t last_frame_ms = 0;
  bool has_frame = false;  // false: the next frame is the first one
};

// Steps [first, end) are the ones a frame runs before it is drawn.
struct StepRange {
  uint64_t first;
  uint64_t end;
};

// The steps the frame at `frame_ms` runs, counted as done in `clock`:
// - the first frame runs every step due by its time;
// - a frame one step or so after the last one (between half a step and a
//   step and a half) runs exactly one step when that keeps the steps within
//   step_slack_ms of the clock: ahead of time, when none is due yet, or
//   leaving the second of two due steps for the next frame;
// - any other frame runs every step due by its time.
// A frame at a step's time therefore shows exactly the steps up to it at any
// rate whose frames fall on step times. A clock that goes back (it wraps
// after 49.7 days) starts the count again at the step due then.
StepRange steps_for_frame(StepClock& clock, uint32_t frame_ms);
