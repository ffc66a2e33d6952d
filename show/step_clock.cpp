#include "show/step_clock.h"

StepRange steps_for_frame(StepClock& clock, uint32_t frame_ms) {
  const uint64_t due = steps_due_by(frame_ms);
  uint64_t done = clock.steps_done;
  uint64_t target = due > done ? due : done;  // never back: a step that ran stays run
  if (clock.has_frame && frame_ms < clock.last_frame_ms) {
    done = due - 1;  // the clock went back: on from the step due now
    target = due;
  } else if (clock.has_frame) {
    // Between half a step and a step and a half since the last frame.
    const uint64_t since_ms = frame_ms - clock.last_frame_ms;
    const bool one_step_apart = since_ms * steps_per_second * 2 > 1000u &&
                                since_ms * steps_per_second * 2 < 3000u;
    if (one_step_apart && due == done && step_time_ms(done) <= frame_ms + step_slack_ms) {
      target = done + 1;  // the next step a little ahead of its time
    } else if (one_step_apart && due == done + 2 &&
               step_time_ms(done + 1) + step_slack_ms >= frame_ms) {
      target = done + 1;  // the second due step put off to the next frame
    }
  }
  clock.steps_done = target;
  clock.last_frame_ms = frame_ms;
  clock.has_frame = true;
  return {done, target};
}
