#include "show/show_clock.h"

#include <algorithm>

namespace {

// A tick longer than this shows a frame that is a jump whatever it shows.
constexpr uint32_t long_tick_ms = 250;
// A long tick is a break (the program itself stopped or swapped out, a page
// behind another tab) only when it is also this many times the ticks before
// it: a slow machine's ticks are all long, and its music standing still must
// still be noticed.
constexpr uint32_t break_factor = 4;

int64_t ms_to_us(uint32_t ms) { return static_cast<int64_t>(ms) * 1000; }

// The drift taken off in one tick of `dt_us`: a share dt / slew of it (at
// most half, so a slow tick never overshoots), and at most a tenth of the
// tick, so the clock runs between 0.9 and 1.1 times the system's pace.
int64_t slew_correction(int64_t drift_us, int64_t dt_us) {
  const int64_t share =
      drift_us * std::min<int64_t>(dt_us, ms_to_us(show_clock_slew_ms) / 2) /
      ms_to_us(show_clock_slew_ms);
  return std::clamp<int64_t>(share, -dt_us / 10, dt_us / 10);
}

}  // namespace

void show_clock_start(ShowClock& clock, uint32_t now_ms, uint32_t position_ms, bool music_heard) {
  clock = ShowClock{};
  clock.following = music_heard;
  clock.last_now_ms = now_ms;
  clock.last_position_ms = position_ms;
  clock.moved_at_ms = now_ms;
  clock.usual_tick_ms = long_tick_ms / break_factor;
}

ShowClockEvent show_clock_tick(ShowClock& clock, uint32_t now_ms, uint32_t position_ms,
                               MusicHeard heard) {
  const uint32_t dt_ms = now_ms - clock.last_now_ms;  // unsigned: right across the wrap
  clock.last_now_ms = now_ms;
  const bool long_tick = dt_ms > long_tick_ms;
  const bool a_break = long_tick && dt_ms / break_factor > clock.usual_tick_ms;
  // A running mean over the last few ticks, breaks included: a machine that
  // stays as slow as the break was has that pace from a few ticks on.
  clock.usual_tick_ms = static_cast<uint32_t>(
      (uint64_t{clock.usual_tick_ms} * (break_factor - 1) + dt_ms) / break_factor);
  const int64_t dt_us = ms_to_us(dt_ms);
  const int64_t predicted_us = clock.show_us + dt_us;
  if (!clock.following) {
    clock.show_us = predicted_us;
    return ShowClockEvent::none;
  }

  ShowClockEvent event = ShowClockEvent::none;
  if (heard == MusicHeard::ended) event = ShowClockEvent::music_ended;
  if (heard == MusicHeard::lost) event = ShowClockEvent::music_lost;

  if (position_ms > clock.last_position_ms) {
    clock.last_position_ms = position_ms;
    clock.moved_at_ms = now_ms;
  } else if (a_break) {
    clock.moved_at_ms = now_ms;  // the standstill is counted afresh from here
  } else if (now_ms - clock.moved_at_ms >= music_silence_limit_ms &&
             event == ShowClockEvent::none) {
    event = ShowClockEvent::music_silent;
  }
  if (event != ShowClockEvent::none) {
    // Over: from here on the system clock alone, from the time shown.
    clock.following = false;
    clock.show_us = predicted_us;
    return event;
  }

  const int64_t heard_us = ms_to_us(clock.last_position_ms);
  const int64_t drift_us = predicted_us - heard_us;
  if (drift_us < -ms_to_us(show_clock_reanchor_ms)) {
    clock.show_us = heard_us;  // behind: forward to the music
  } else if (drift_us > ms_to_us(show_clock_reanchor_ms)) {
    clock.show_us = std::max(clock.show_us, heard_us);  // ahead: wait for the music
  } else if (long_tick) {
    // No frame was shown in the gap (a page behind another tab, the program
    // held up): the next frame is a jump whatever it shows, so it shows the
    // music's time rather than slew the drift away over the frames after it.
    clock.show_us = std::max(clock.show_us, heard_us);
  } else {
    clock.show_us = predicted_us - slew_correction(drift_us, dt_us);
  }
  return ShowClockEvent::none;
}

uint32_t show_clock_ms(const ShowClock& clock) {
  return static_cast<uint32_t>(static_cast<uint64_t>(clock.show_us / 1000));
}
