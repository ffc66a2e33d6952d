#include "runtime/timeline.h"

const TimelineEntry timeline[timeline_rows] = {
    {0, 5, 0},      {2000, 5, 1},   {13800, 5, 2},  // waving sheet and title
    {14000, 2, 0},  {14200, 2, 1},  {25300, 2, 2},  // fractal morph
    {25500, 7, 0},  {25700, 7, 1},  {49500, 7, 2},  // cube tunnel
    {49700, 1, 0},  {49800, 1, 1},  {59200, 1, 2},  // cube star and rings
    {59400, 7, 0},  {59500, 7, 1},  {70000, 7, 2},  // cube tunnel
    {70200, 1, 0},  {70400, 1, 1},  {85600, 1, 2},  // cube star and rings
    {85800, 4, 0},  {85900, 4, 1},  {93500, 4, 2},  // walking figure
    {93700, 3, 0},  {93800, 3, 1},  {109500, 3, 2}, // cube creatures
    {109600, 0, 0}, {109800, 0, 1}, {114900, 0, 2}, // plasma tunnel
    {115000, 3, 0}, {115200, 3, 1}, {119900, 3, 2}, // cube creatures
    {120000, 0, 0}, {120200, 0, 1}, {124900, 0, 2}, // plasma tunnel
    {125000, 4, 0}, {125200, 4, 1}, {136900, 4, 2}, // walking figure
    {137000, 6, 0}, {137200, 6, 1},                 // closing credits, for good
};

int timeline_row(uint32_t elapsed_ms) {
  for (int i = 0; i < timeline_rows - 1; ++i) {
    if (elapsed_ms < timeline[i + 1].start_ms) return i;
  }
  return timeline_rows - 1;
}

float timeline_fade(int row, uint32_t elapsed_ms) {
  const TimelineEntry& r = timeline[row];
  if (r.phase == phase_hold || row == timeline_rows - 1) return 0.0f;
  const uint32_t start = r.start_ms;
  const uint32_t end = timeline[row + 1].start_ms;
  // Integer differences (numerator unsigned, denominator signed), double quotient.
  const int32_t length = static_cast<int32_t>(end - start);
  const uint32_t part = r.phase == phase_fade_in ? end - elapsed_ms : elapsed_ms - start;
  return static_cast<float>(static_cast<double>(part) / static_cast<double>(length));
}
