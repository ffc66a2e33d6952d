#pragma once
// The clock's start: start the music, wait until it is heard, start the clock
// there, so that the show's time 0 is the moment the music is heard. The
// music and the millisecond clock are handed in: the show knows neither the
// sound library nor the platform.
#include <cstdint>

#include "show/music_interface.h"

// Polls `position` with no pause until it reports a non-zero play position.
// Gives up after timeout_ms of `clock_ms` (a device that opens but never
// plays) and returns false.
bool wait_for_music_start(uint32_t (*position)(), uint32_t (*clock_ms)(), uint32_t timeout_ms);

constexpr uint32_t music_start_timeout_ms = 3000;

enum class MusicStart {
  playing,  // the music plays; the clock started with it
  silent,   // it started but never reported a position: the clock started anyway
  failed,   // it could not be started; the clock was not started
};

// Calls music.start; on success waits (bounded, as above) for the first
// non-zero music.position and sets demo.start_time_ms to `clock_ms`. Says on
// stderr, in one line, when the music stayed silent (a failed start is
// reported by the start-up, which ends the program).
MusicStart start_music_and_clock(const MusicInterface& music, uint32_t (*clock_ms)(),
                                 uint32_t timeout_ms);
