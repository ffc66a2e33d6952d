/*
 * Takes the highest of the recent return bounds, each carried forward by the time since that
 * return, and clamps it between the returned total and an upper bound; also converts counter ticks
 * to frames.
 */
#include "sound/win32/played_frames.h"

#include <algorithm>

uint64_t played_frames(uint64_t counter, uint64_t returned, const DeviceReturn* latest, int count,
                       int64_t now, uint32_t buffer_frames) {
  if (count > played_frames_returns_kept) count = played_frames_returns_kept;
  int64_t best = static_cast<int64_t>(returned);
  int64_t moments[played_frames_returns_kept];
  for (int i = 0; i < count; ++i) {
    // A return of 512 frames at moment 1000, read at 1100, bounds the position from below at 612.
    best = std::max(best, static_cast<int64_t>(latest[i].returned) + (now - latest[i].moment));
    moments[i] = latest[i].moment;
  }
  std::sort(moments, moments + count);
  int64_t longest_wait = 0;
  for (int i = 1; i < count; ++i)
    longest_wait = std::max(longest_wait, moments[i] - moments[i - 1]);
  const uint64_t upper =
      std::min(counter, returned + buffer_frames + static_cast<uint64_t>(longest_wait));
  return std::max(returned, std::min(static_cast<uint64_t>(best), upper));
}

int64_t ticks_to_frames(int64_t ticks, int64_t frequency, uint32_t rate) {
  // Splitting off whole seconds keeps the multiplication by rate from overflowing on large tick
  // counts.
  const int64_t seconds = ticks / frequency;
  const int64_t rest = ticks % frequency;
  return seconds * rate + rest * rate / frequency;
}
