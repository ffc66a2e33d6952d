#pragma once
// The show as one fixed table: which scene is shown when, and in which fade phase.
#include <cstdint>

#include "show/scene_table.h"

struct TimelineEntry {
  uint32_t start_ms;
  SceneId scene;
  int32_t phase;  // 0 fade-in, 1 hold, 2 fade-out
};

constexpr int timeline_rows = 38;
extern const TimelineEntry timeline[timeline_rows];

enum : int32_t { phase_fade_in = 0, phase_hold = 1, phase_fade_out = 2 };

// The row that holds elapsed_ms: the first whose successor starts later; the
// last row never ends.
int timeline_row(uint32_t elapsed_ms);
// Opacity of the black veil (1 black, 0 clear) for elapsed_ms inside row `row`.
float timeline_fade(int row, uint32_t elapsed_ms);
