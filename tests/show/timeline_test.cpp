/*
 * Tests the show's timeline table and the three lookups on it. timeline_row maps an elapsed time
 * to a row, timeline_fade gives that row's fade at that time, and timeline_row_end gives the time
 * where a row stops. The table has to start at 0 and run in rows of three (fade-in, hold,
 * fade-out) that share one scene. Fades are checked at exact edges and at 7 ms samples over every
 * row.
 */
#include "show/timeline.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct FadeCase {
  uint32_t elapsed_ms;
  int row;
  SceneId scene;
  float fade;
};

// The rule's edges: a row's start belongs to it, fade-ins start black and never
// reach 0 inside the row, fade-outs never reach 1, holds are exactly 0.
const FadeCase fade_cases[] = {
    {0, 0, scene_waving_sheet, 1.0f},
    {1000, 0, scene_waving_sheet, 0.5f},
    {1999, 0, scene_waving_sheet, static_cast<float>(1.0 / 2000.0)},
    {2000, 1, scene_waving_sheet, 0.0f},
    {13799, 1, scene_waving_sheet, 0.0f},
    {13800, 2, scene_waving_sheet, 0.0f},
    {13900, 2, scene_waving_sheet, 0.5f},
    {13999, 2, scene_waving_sheet, static_cast<float>(199.0 / 200.0)},
    {14000, 3, scene_fractal_morph, 1.0f},
    {25500, 6, scene_cube_tunnel, 1.0f},
    {49750, 9, scene_cube_star, 0.5f},
    {85850, 18, scene_walking_figure, 0.5f},
    {109550, 23, scene_cube_creatures, 0.5f},
    {137000, 36, scene_closing_credits, 1.0f},
    {137199, 36, scene_closing_credits, static_cast<float>(1.0 / 200.0)},
    {137200, 37, scene_closing_credits, 0.0f},
    {1000000, 37, scene_closing_credits, 0.0f},
    {UINT32_MAX, 37, scene_closing_credits, 0.0f},
};

TEST(Timeline, RowsAndFadeAtTheEdges) {
  for (const FadeCase& c : fade_cases) {
    SCOPED_TRACE(c.elapsed_ms);
    // Fade-in counts down and fade-out counts up over the row's length: row 0 covers 0 to 2000, so
    // at 1999 its fade is 1 - 1999/2000; row 2 covers 13800 to 14000, so at 13999 its fade is
    // 199/200.
    const int row = timeline_row(c.elapsed_ms);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(timeline[row].scene, c.scene);
    EXPECT_EQ(timeline_fade(row, c.elapsed_ms), c.fade);
  }
}

TEST(Timeline, IsContiguousAndEveryShowingIsFadeInHoldFadeOut) {
  EXPECT_EQ(timeline[0].start_ms, 0u);
  for (int i = 0; i + 1 < timeline_rows; ++i) {
    EXPECT_LT(timeline[i].start_ms, timeline[i + 1].start_ms) << "row " << i;
  }
  for (int i = 0; i < timeline_rows; ++i) {
    // Rows 3k, 3k+1 and 3k+2 form one showing: their phases are 0, 1 and 2, and all three carry
    // row 3k's scene.
    EXPECT_EQ(timeline[i].phase, i % 3) << "row " << i;
    EXPECT_EQ(timeline[i].scene, timeline[i - i % 3].scene) << "row " << i;
  }
  const int show_order[] = {5, 2, scene_cube_tunnel, 1, 7, 1, 4, 3, 0, 3, 0, 4, 6};
  for (int s = 0; s < 13; ++s) EXPECT_EQ(timeline[s * 3].scene, show_order[s]);
}

TEST(Timeline, ARowEndsWhereTheNextBeginsAndTheLastAsTheCallerAsks) {
  EXPECT_EQ(timeline_rows, 38);
  struct Case {
    int row;
    uint32_t last_row_length;
    uint32_t end;
  };
  // Row 37 starts at 137200, so a length of 2000 ends it at 139200; a length that would pass
  // UINT32_MAX ends it at UINT32_MAX instead.
  const Case cases[] = {
      {0, 2000, 2000},           {2, 0, 14000},        {36, 2000, 137200},
      {37, 2000, 139200},        {37, 0, 137200},      {37, UINT32_MAX, UINT32_MAX},
      {37, UINT32_MAX - 137199, UINT32_MAX},           {37, UINT32_MAX - 137200, UINT32_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timeline_row_end(c.row, c.last_row_length), c.end)
        << "row " << c.row << ", last row taken for " << c.last_row_length;
  }
  // For every row before the last, the length passed is ignored and the row ends at the next row's
  // start.
  for (int row = 0; row + 1 < timeline_rows; ++row) {
    EXPECT_EQ(timeline_row_end(row, 12345), timeline[row + 1].start_ms) << "row " << row;
  }
}

TEST(Timeline, FadeStaysInsideItsRangeOverEveryRow) {
  for (int row = 0; row + 1 < timeline_rows; ++row) {
    // The last row is left out because it has no next start to bound the loop.
    for (uint32_t t = timeline[row].start_ms; t < timeline[row + 1].start_ms; t += 7) {
      const float f = timeline_fade(row, t);
      switch (timeline[row].phase) {
        case phase_fade_in:
          EXPECT_GT(f, 0.0f);
          EXPECT_LE(f, 1.0f);
          break;
        case phase_hold:
          EXPECT_EQ(f, 0.0f);
          break;
        case phase_fade_out:
          EXPECT_GE(f, 0.0f);
          EXPECT_LT(f, 1.0f);
          break;
      }
    }
  }
}

}  // namespace
