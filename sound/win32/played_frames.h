#pragma once
// How many frames a wave output device has played, from what it tells:
// its own sample counter, and the buffers it has returned, each return
// with the moment it came. Plain arithmetic, no system calls.
//
// The device's counter is not always what was heard: a device that mixes
// through a buffer of its own may count every frame its mixer has taken
// (measured under wine: the counter runs ahead of the sound by all its mixer
// holds, about 100 ms, whatever the program queues). A buffer comes back
// once it has been played, so each return bounds what has been played from
// below, from its moment on at the sample rate: the best of the recent bounds
// is the position. A return is noticed a little after the buffer ended (a
// device that looks at its buffers on a timer of its own, wine's every 10 ms,
// is up to one timer period late), so the best bound is the return noticed
// soonest; with buffers that do not divide the device's timer period the
// lateness differs from return to return, and among a handful of returns one
// comes nearly on time.
//
// Bounded above by the counter (a device that counts what it played exactly
// is believed) and, past the returned buffers, by one buffer (the one
// playing) and the longest wait between the recent returns (a device that
// looks on a timer returns nothing in between): a device that stops
// returning buffers has stopped playing. Never below the returned buffers.
#include <cstdint>

// Recent returns kept: with 11.6 ms buffers, the last 186 ms.
constexpr int played_frames_returns_kept = 16;

struct DeviceReturn {
  uint64_t returned = 0;  // frames returned by then
  int64_t moment = 0;     // in frames at the sample rate
};

// `now` is the moment of the reading in frames at the sample rate (on the
// same clock as the returns' moments); `counter` the device's counter, or
// UINT64_MAX where it offers none; `returned` the frames of every buffer
// returned so far; `latest` the latest returns, at most
// played_frames_returns_kept, in any order; `buffer_frames` the size of one
// buffer.
uint64_t played_frames(uint64_t counter, uint64_t returned, const DeviceReturn* latest, int count,
                       int64_t now, uint32_t buffer_frames);

// A moment on a counter of `frequency` ticks a second, in frames at `rate`
// (exact for any uptime a counter can reach).
int64_t ticks_to_frames(int64_t ticks, int64_t frequency, uint32_t rate);
