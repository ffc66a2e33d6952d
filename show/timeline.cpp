/*
 * Finds the timeline row for an elapsed time, and the black veil's opacity within it, from the
 * fixed table's start times.
 */
#include "show/timeline.h"

int timeline_row(uint32_t elapsed_ms) {
  for (int i = 0; i < timeline_rows - 1; ++i) {
    if (elapsed_ms < timeline[i + 1].start_ms) return i;
  }
  return timeline_rows - 1;
}

uint32_t timeline_row_end(int row, uint32_t last_row_length) {
  if (row + 1 < timeline_rows) return timeline[row + 1].start_ms;
  const uint32_t start = timeline[row].start_ms;
  return last_row_length > UINT32_MAX - start ? UINT32_MAX : start + last_row_length;
}

float timeline_fade(int row, uint32_t elapsed_ms) {
  const TimelineEntry& r = timeline[row];
  // Hold rows and the never-ending last row have no veil.
  if (r.phase == phase_hold || row == timeline_rows - 1) return 0.0f;
  const uint32_t start = r.start_ms;
  const uint32_t end = timeline_row_end(row, 0);
  // Integer differences (numerator unsigned, denominator signed), double quotient.
  const int32_t length = static_cast<int32_t>(end - start);
  // Fade-in counts the time left, fade-out the time gone: row 0 (0 to 2000 ms) at 500 ms gives
  // 1500 / 2000 = 0.75.
  const uint32_t part = r.phase == phase_fade_in ? end - elapsed_ms : elapsed_ms - start;
  return static_cast<float>(static_cast<double>(part) / static_cast<double>(length));
}
