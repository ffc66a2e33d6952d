#include "show/timeline.h"

const TimelineEntry timeline[timeline_rows] = {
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
