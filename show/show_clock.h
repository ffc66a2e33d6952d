#pragma once
// The show's clock: the rule that keeps the picture with the music the
// listener hears. Pure and platform-free: it is handed the readings (the
// system's millisecond clock, the music's heard position, whether the music
// ended or was lost) and keeps its state in one fixed-size value, so that
// every host (the program on Linux and Windows, the web page over Web Audio's
// position) runs the same rule over its own music.
//
// The rule, on every tick:
//
//  - While the music plays, the show's time follows its heard position. From
//    one tick to the next the show's time runs on at the system clock's pace;
//    then the drift (show time less heard position) is corrected:
//      * within show_clock_reanchor_ms either way, it is slewed away: the
//        show's clock runs up to a tenth slower or faster, taking off the
//        drift with a time constant of show_clock_slew_ms. No jump, and the
//        small jitter of a coarse position reading averages out unseen. After
//        a gap between ticks (no frame shown for a while: a hidden page, the
//        program held up) the next frame jumps anyway: it goes straight to
//        the heard position (never back).
//      * the picture behind by more (our program was held up while the music
//        played on): the show's time jumps forward to the heard position.
//      * the picture ahead by more (the music stands still, or it resumes
//        where it stopped after the whole program was stopped and the system
//        clock ran on): the show's time is set to the heard position where
//        that is later than the time shown, and otherwise held, so the
//        picture waits for the music. It never steps back: no frame is shown
//        twice.
//  - The music is over when it has ended, when its device says it is lost,
//    or when its position has stood still for music_silence_limit_ms of
//    ticks (a frozen sound server tells nothing). From then on the show's
//    time runs with the system clock from where it is, for the rest of the
//    show. A break between two ticks (the program itself stopped, a page
//    behind another tab: a tick several times longer than the ticks before
//    it) counts as no standstill of the music; a slow machine's ticks, all of
//    them long, count in full, so its picture moves on too.
//  - A show whose music never started runs with the system clock from 0.
//
// The show's time never goes backwards. All clock readings are unsigned
// 32-bit milliseconds: differences are right across the timer's wrap.
#include <cstdint>

constexpr uint32_t show_clock_reanchor_ms = 100;
constexpr uint32_t show_clock_slew_ms = 250;
constexpr uint32_t music_silence_limit_ms = 1000;

// What the music layer says of the music on a tick.
enum class MusicHeard : uint8_t {
  playing,  // still to be heard (it may stand still for a moment)
  ended,    // all of it has been heard
  lost,     // its device stopped for good
};

// What a tick changed about the music's part in the clock.
enum class ShowClockEvent : uint8_t {
  none,
  music_ended,  // the music ended; the clock runs on by itself
  music_lost,   // the device reported the music lost
  music_silent, // the position stood still for music_silence_limit_ms
};

struct ShowClock {
  bool following = false;        // the clock follows the music
  uint32_t last_now_ms = 0;      // the system clock at the last tick
  int64_t show_us = 0;           // the show's time, in microseconds
  uint32_t last_position_ms = 0; // the highest heard position yet
  uint32_t moved_at_ms = 0;      // the last tick that saw it move (or that followed a break)
  uint32_t usual_tick_ms = 0;    // the recent ticks' mean length
};

// Starts the show's time at 0 at `now_ms`. `music_heard`: the music has begun
// to be heard and its position is `position_ms`; false: the music never
// started, and the clock runs with the system clock alone.
void show_clock_start(ShowClock& clock, uint32_t now_ms, uint32_t position_ms, bool music_heard);

// One tick: the system clock `now_ms`, the music's heard position and what
// the music layer says of it (both ignored once the music is over). Says
// whether the music's part ended on this tick.
ShowClockEvent show_clock_tick(ShowClock& clock, uint32_t now_ms, uint32_t position_ms,
                               MusicHeard heard);

// The show's time in whole milliseconds (wraps modulo 2^32 like the clock).
uint32_t show_clock_ms(const ShowClock& clock);
