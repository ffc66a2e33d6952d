// Scene 5: the block title in front of the waving sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "scenes/waving_sheet.h"
#include "tests/scenes/scene_probe.h"

namespace {

// The title as it reads on screen, column 0 on the left.
const char* const title_picture[7] = {
    "................................", "...#.#..#..##..#.#..#...#..###..",
    "...###.#.#.#.#.#.#.#.#.#.#.#....", "...#.#.#.#.##..#.#.###.#.#.##...",
    "...#.#.#.#.#.#.#.#.#.#.#.#.#....", "...#.#..#..#.#..#..#.#.#.#.###..",
    "................................",
};

bool is_letter(int row, int column) { return title_picture[row][column] == '#'; }

// Any clock far from the show's own: the wall's cycle starts at activation.
constexpr uint32_t activation_ms = 200000;

// Grid positions as the wall accumulates them, in floats.
struct Grid {
  float x[32];
  float y[7];
  Grid() {
    float row_y = 0.3f;
    for (float& y_row : y) {
      y_row = row_y;
      row_y -= 0.2f;
    }
    float col_x = -3.1f;
    for (float& x_col : x) {
      x_col = col_x;
      col_x += 0.2f;
    }
  }
};

float scatter_phase(uint32_t local_ms) {
  return local_ms < 2000 ? -1.0f
                         : static_cast<float>((local_ms * 0.001 - 2.0) * 1.2566370614359172);
}

// Where cube (row r, column i) must sit, in eye space, at local time `local_ms`.
Vec3 expected_cube_centre(const Grid& grid, int r, int i, uint32_t local_ms) {
  const double t = time_angle_at(activation_ms + local_ms);
  const double w = scatter_phase(local_ms);
  const Vec3 home{grid.x[i], grid.y[r], -5.0};
  if (w <= 0) return home;
  if (is_letter(r, i)) return home + Vec3{-1.3 * std::sin(0.5 * w), 0, 0};
  // Background cubes move in their own tumbled frame.
  const Vec3 axis{std::sin(1.3 * t), std::sin(1.5 * t + grid.y[r] + grid.x[i]), std::sin(0.8 * t)};
  const Vec3 move{1.7 * std::sin(0.5 * w), 2.3 * std::sin(w + grid.x[i] * std::sin(0.5 * w)),
                  1.5 * std::sin(w) * std::cos(static_cast<double>(i + r))};
  return home + half_turn(axis, move);
}

class WavingSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(open_host());
    activate_scene(waving_sheet_draw, activation_ms);
  }
};

TEST_F(WavingSheet, TitleHas224CubesOf67LettersSpellingTheName) {
  int letters = 0;
  for (int r = 0; r < 7; ++r) {
    for (int i = 0; i < 32; ++i) {
      const bool bit = (waving_sheet_title_row(r) >> i) & 1u;
      EXPECT_EQ(bit, is_letter(r, i)) << "row " << r << " column " << i;
      letters += bit;
    }
  }
  EXPECT_EQ(letters, 67);
  EXPECT_EQ(waving_sheet_title_row(0), 0u);
  EXPECT_EQ(waving_sheet_title_row(6), 0u);
  EXPECT_EQ(waving_sheet_title_row(7), 0u);
  EXPECT_EQ(waving_sheet_title_row(-1), 0u);

  const FrameTrace trace = trace_frame(waving_sheet_draw, activation_ms + 500, 0.0f);
  EXPECT_EQ(trace.cubes.size(), 224u);
}

// While the wall rests (first 2 s of the cycle, at its very turn to scattering,
// and again after 12 s) every cube sits on its grid point, letters and
// background alike, only tumbling.
TEST_F(WavingSheet, WallRestsOnItsGrid) {
  const Grid grid;
  for (uint32_t local : {0u, 1000u, 1999u, 2000u, 12000u, 13500u}) {
    SCOPED_TRACE(local);
    const FrameTrace trace = trace_frame(waving_sheet_draw, activation_ms + local, 0.0f);
    ASSERT_EQ(trace.cubes.size(), 224u);
    for (int r = 0; r < 7; ++r) {
      for (int i = 0; i < 32; ++i) {
        const Vec3 c = trace.cubes[r * 32 + i].centre;
        ASSERT_LT(length(c - Vec3{grid.x[i], grid.y[r], -5.0}), 2e-3)
            << "row " << r << " column " << i;
      }
    }
  }
}

// While it scatters the letter cubes keep their shape and sway sideways as one,
// and the background cubes fly out along their own tumbled frame.
TEST_F(WavingSheet, LettersSwayTogetherWhileTheBackgroundScatters) {
  const Grid grid;
  for (uint32_t local : {2001u, 3300u, 4500u, 7000u, 9999u, 11999u}) {
    SCOPED_TRACE(local);
    const FrameTrace trace = trace_frame(waving_sheet_draw, activation_ms + local, 0.0f);
    ASSERT_EQ(trace.cubes.size(), 224u);
    int swaying = 0;
    for (int r = 0; r < 7; ++r) {
      for (int i = 0; i < 32; ++i) {
        const Vec3 c = trace.cubes[r * 32 + i].centre;
        const Vec3 expected = expected_cube_centre(grid, r, i, local);
        ASSERT_LT(length(c - expected), 3e-3) << "row " << r << " column " << i;
        if (is_letter(r, i) && std::fabs(c.y - grid.y[r]) < 1e-4 && std::fabs(c.z + 5.0) < 1e-4)
          ++swaying;
      }
    }
    EXPECT_EQ(swaying, 67);
  }
  // Halfway through the first swing, 2.5 s into the scatter, the word stands 1.3 to the left.
  const FrameTrace trace = trace_frame(waving_sheet_draw, activation_ms + 4500, 0.0f);
  EXPECT_NEAR(trace.cubes[1 * 32 + 3].centre.x, grid.x[3] - 1.3, 1e-3);
  double nearest_background = 1e9;
  for (int r = 0; r < 7; ++r) {
    for (int i = 0; i < 32; ++i) {
      if (is_letter(r, i)) continue;
      const Vec3 home{grid.x[i], grid.y[r], -5.0};
      nearest_background =
          std::fmin(nearest_background, length(trace.cubes[r * 32 + i].centre - home));
    }
  }
  EXPECT_GT(nearest_background, 1.69);  // every background cube is at least 1.7 away from home
}

// The sheet's control points, as the scene derives them, for checking the surface.
Vec3 sheet_point(double t, double u, double v) {
  const auto s = [t](float k) { return std::sin(static_cast<double>(k) * t); };
  const double a1 = 2.1f, a2 = 6.3f, a3 = 8.3f;
  const double xs[4] = {-16, -8, 8, 16};
  const double ys[4] = {-12, -5, 5, 12};
  const double zs[4][4] = {
      {a1 * s(1.0f), a2 * s(1.3f), a2 * s(0.7f), a1 * s(0.7f)},
      {a3 * s(0.9f), a3 * s(0.7f), a3 * s(1.0f), a2 * s(1.1f)},
      {a2 * s(1.1f), a3 * s(1.2f), a3 * s(1.2f), a2 * s(1.0f)},
      {a1 * s(1.1f), a3 * s(0.9f), a2 * s(1.3f), a1 * s(1.2f)},
  };
  const auto bernstein = [](int k, double x) {
    const double c[4] = {1, 3, 3, 1};
    return c[k] * std::pow(x, k) * std::pow(1 - x, 3 - k);
  };
  Vec3 p{0, 0, 0};
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      const double b = bernstein(i, u) * bernstein(j, v);
      p = p + b * Vec3{xs[i], ys[j], zs[j][i]};
    }
  }
  return p;
}

// The nearest the sheet comes to the eye at clock angle t (eye-space z).
double sheet_nearest_z(double t) {
  double nearest = -1e9;
  for (int i = 0; i <= 20; ++i) {
    for (int j = 0; j <= 20; ++j)
      nearest = std::fmax(nearest, sheet_point(t, i / 20.0, j / 20.0).z - 12.0);
  }
  return nearest;
}

// On the screen: each cube's centre pixel shows a cube 5 units away (0.07 of
// the list's size, so its surface is 0.06 to 0.11 in front of its centre), and
// the gaps between the cubes show the sheet far behind.
TEST_F(WavingSheet, CubesAreSmallAndTheSheetShowsBetweenThem) {
  const Grid grid;
  // A resting moment at which the waving sheet keeps well behind the wall.
  uint32_t local = 0;
  while (local < 2000 && sheet_nearest_z(time_angle_at(activation_ms + local)) > -5.6) local += 50;
  ASSERT_LT(local, 2000u);
  draw_scene(waving_sheet_draw, activation_ms + local, 0.0f);
  for (int r = 0; r < 7; ++r) {
    for (int i = 0; i < 32; ++i) {
      const WindowPoint p = project_eye({grid.x[i], grid.y[r], -5.0});
      ASSERT_TRUE(p.inside());
      const double z = eye_depth(p.px(), p.py());
      EXPECT_GT(z, -5.0 + 0.055) << "row " << r << " column " << i;
      EXPECT_LT(z, -5.0 + 0.125) << "row " << r << " column " << i;
    }
  }
  for (int r = 0; r < 6; ++r) {
    for (int i = 0; i < 31; ++i) {
      // Between four cubes: 0.141 from each centre, beyond any tumbled corner (0.106).
      const WindowPoint p = project_eye({grid.x[i] + 0.1, grid.y[r] - 0.1, -5.0});
      EXPECT_LT(eye_depth(p.px(), p.py()), -5.4) << "row " << r << " column " << i;
    }
  }
}

// The sheet is the Bezier patch 12 units deep: its surface lies where the
// control points put it, and its colour runs purple (lower left), dark blue
// (lower right), dark red (upper left), dark green (upper right).
TEST_F(WavingSheet, SheetFollowsItsPatchAndColourCorners) {
  int corners_checked = 0;
  int surface_checked = 0;
  int surface_seen = 0;
  // Resting moments, so that only the sheet can be away from the wall's plane.
  for (uint32_t local : {300u, 1500u, 12800u}) {
    SCOPED_TRACE(local);
    const uint32_t ms = activation_ms + local;
    draw_scene(waving_sheet_draw, ms, 0.0f);
    const double t = time_angle_at(ms);
    for (double u = 0.1; u < 0.95; u += 0.1) {
      for (double v = 0.1; v < 0.95; v += 0.1) {
        const Vec3 p = sheet_point(t, u, v) + Vec3{0, 0, -12};
        const WindowPoint w = project_eye(p);
        if (!w.inside()) continue;
        const double z = eye_depth(w.px(), w.py());
        if (z > -5.13) continue;  // a cube of the wall in front
        // Where the sheet folds over, a nearer part of it may cover this one.
        EXPECT_GT(z, p.z - 0.15) << "u " << u << " v " << v;
        ++surface_checked;
        if (std::fabs(z - p.z) < 0.15) ++surface_seen;
      }
    }
    struct Corner {
      double u, v;
      int strongest, weakest;  // channel indices 0 r, 1 g, 2 b
    };
    const Corner corners[] = {
        {0.3, 0.3, -1, 1}, {0.7, 0.3, 2, -1}, {0.3, 0.7, 0, -1}, {0.7, 0.7, 1, -1}};
    for (const Corner& c : corners) {
      const WindowPoint w = project_eye(sheet_point(t, c.u, c.v) + Vec3{0, 0, -12});
      if (!w.inside() || eye_depth(w.px(), w.py()) > -5.3) continue;
      ++corners_checked;
      const Rgb colour = pixel(w.px(), w.py());
      const int channel[3] = {colour.r, colour.g, colour.b};
      for (int k = 0; k < 3; ++k) {
        if (c.strongest >= 0 && k != c.strongest) {
          EXPECT_GT(channel[c.strongest], channel[k]) << c.u << "," << c.v;
        }
        if (c.weakest >= 0 && k != c.weakest) {
          EXPECT_LT(channel[c.weakest], channel[k]) << c.u << "," << c.v;
        }
      }
    }
  }
  EXPECT_GE(corners_checked, 8);
  EXPECT_GT(surface_checked, 40);
  EXPECT_GT(surface_seen, surface_checked * 3 / 4);
}

}  // namespace
