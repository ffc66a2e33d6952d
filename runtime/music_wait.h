#pragma once
// The wait between starting the music and starting the clock.
#include <cstdint>

// Polls `position` until it reports a non-zero play position, so that the
// show's time 0 is the moment the music is heard. Gives up after timeout_ms of
// the millisecond clock (a device that opens but never plays) and returns false.
bool wait_for_music_start(uint32_t (*position)(), uint32_t timeout_ms);

constexpr uint32_t music_start_timeout_ms = 3000;
