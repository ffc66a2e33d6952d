#pragma once
// The show as one fixed table: which scene is shown when, and in which fade phase.
#include <cstdint>
#include <iterator>

#include "show/scene_table.h"

struct TimelineEntry {
  uint32_t start_ms;
  SceneId scene;
  int32_t phase;  // 0 fade-in, 1 hold, 2 fade-out
};

enum : int32_t { phase_fade_in = 0, phase_hold = 1, phase_fade_out = 2 };

// In ascending start order from 0; a row ends where the next begins, and the
// last row never ends.
inline constexpr TimelineEntry timeline[] = {
    {0, scene_waving_sheet, phase_fade_in},         {2000, scene_waving_sheet, phase_hold},
    {13800, scene_waving_sheet, phase_fade_out},    {14000, scene_fractal_morph, phase_fade_in},
    {14200, scene_fractal_morph, phase_hold},       {25300, scene_fractal_morph, phase_fade_out},
    {25500, scene_cube_tunnel, phase_fade_in},      {25700, scene_cube_tunnel, phase_hold},
    {49500, scene_cube_tunnel, phase_fade_out},     {49700, scene_cube_star, phase_fade_in},
    {49800, scene_cube_star, phase_hold},           {59200, scene_cube_star, phase_fade_out},
    {59400, scene_cube_tunnel, phase_fade_in},      {59500, scene_cube_tunnel, phase_hold},
    {70000, scene_cube_tunnel, phase_fade_out},     {70200, scene_cube_star, phase_fade_in},
    {70400, scene_cube_star, phase_hold},           {85600, scene_cube_star, phase_fade_out},
    {85800, scene_walking_figure, phase_fade_in},   {85900, scene_walking_figure, phase_hold},
    {93500, scene_walking_figure, phase_fade_out},  {93700, scene_cube_creatures, phase_fade_in},
    {93800, scene_cube_creatures, phase_hold},      {109500, scene_cube_creatures, phase_fade_out},
    {109600, scene_plasma_tunnel, phase_fade_in},   {109800, scene_plasma_tunnel, phase_hold},
    {114900, scene_plasma_tunnel, phase_fade_out},  {115000, scene_cube_creatures, phase_fade_in},
    {115200, scene_cube_creatures, phase_hold},     {119900, scene_cube_creatures, phase_fade_out},
    {120000, scene_plasma_tunnel, phase_fade_in},   {120200, scene_plasma_tunnel, phase_hold},
    {124900, scene_plasma_tunnel, phase_fade_out},  {125000, scene_walking_figure, phase_fade_in},
    {125200, scene_walking_figure, phase_hold},     {136900, scene_walking_figure, phase_fade_out},
    {137000, scene_closing_credits, phase_fade_in}, {137200, scene_closing_credits, phase_hold},
};
constexpr int timeline_rows = static_cast<int>(std::size(timeline));

// The row that holds elapsed_ms: the first whose successor starts later; the
// last row never ends.
int timeline_row(uint32_t elapsed_ms);
// Where row `row` ends: the next row's start. The last row never ends; a
// caller that walks through the show takes `last_row_length` ms of it (the
// end then saturates at the largest time, so UINT32_MAX means all of it).
uint32_t timeline_row_end(int row, uint32_t last_row_length);
// Opacity of the black veil (1 black, 0 clear) for elapsed_ms inside row `row`.
float timeline_fade(int row, uint32_t elapsed_ms);
