#pragma once
// The music start of the run: start the music, wait until it is heard, start
// the clock. The music layer is passed in, so that the runtime does not depend
// on the program's sound library.
#include <cstdint>

// Polls `position` with no pause until it reports a non-zero play position, so
// that the show's time 0 is the moment the music is heard. Gives up after
// timeout_ms of the millisecond clock (a device that opens but never plays)
// and returns false.
bool wait_for_music_start(uint32_t (*position)(), uint32_t timeout_ms);

constexpr uint32_t music_start_timeout_ms = 3000;

enum class MusicStart {
  playing,  // the music plays; the clock started with it
  silent,   // it started but never reported a position: the clock started anyway
  failed,   // it could not be started; the clock was not started
};

// Calls `start`; on success waits (bounded, as above) for the first non-zero
// `position` and sets demo.start_time_ms to the millisecond timer. Says on
// stderr, in one line, when the music stayed silent (a failed start is
// reported by the start-up, which ends the program).
MusicStart start_music_and_clock(bool (*start)(), uint32_t (*position)(), uint32_t timeout_ms);
