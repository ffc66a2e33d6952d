#pragma once
// The capture's frame clock: frame n is shown at n * 1000 / fps milliseconds,
// computed from n every time (never accumulated), so a long capture does not
// drift and every run puts every frame at the same millisecond.
#include <cstdint>

// elapsed_ms of frame n at `fps` frames per second (rounded down to the ms).
constexpr uint32_t frame_time_ms(uint64_t n, uint32_t fps) {
  return static_cast<uint32_t>(n * 1000u / fps);
}

// The first frame whose time is at or after `ms`: frame_time_ms(n) >= ms holds
// exactly when n * 1000 >= ms * fps.
constexpr uint64_t first_frame_at_or_after(uint32_t ms, uint32_t fps) {
  return (static_cast<uint64_t>(ms) * fps + 999u) / 1000u;
}

// The audio sample frame that plays at the moment video frame n is shown.
constexpr uint64_t audio_frame_at_video_frame(uint64_t n, uint32_t fps, uint32_t sample_rate) {
  return n * sample_rate / fps;
}
