#pragma once
// The show's clock over the music: start the music, wait until it is heard,
// start the clock there (show time 0 is the moment the music is heard), then
// on every tick follow the heard position by the rule of show/show_clock.h
// until the music is over. The music and the millisecond clock are handed
// in: the show knows neither the sound library nor the platform.
#include <cstdint>

#include "show/music_interface.h"
#include "show/show_clock.h"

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
// non-zero music.position and starts `clock` (the run's) at show time 0 at
// that `clock_ms` reading, following `music` when it is heard. Says
// on stderr, in one line, when the music stayed silent (a failed start is
// reported by the start-up, which ends the program).
MusicStart start_music_and_clock(ShowClock& clock, const MusicInterface& music,
                                 uint32_t (*clock_ms)(), uint32_t timeout_ms);

// One tick of the running show's `clock` at the reading `now_ms`: the show's
// time from the music's heard position (show/show_clock.h) into demo's clock
// (set_elapsed_ms). When the sound stops before the music's end (the device
// lost, or nothing more heard), says so on stderr in one line and silences
// the music for good, so that a sound server that comes back later does not
// play it out of step; the picture goes on with the system clock.
void advance_show_clock(ShowClock& clock, const MusicInterface& music, uint32_t now_ms);
