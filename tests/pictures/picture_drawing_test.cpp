// The picture generator's building blocks: repeating noise, blurs, lettering and the
// placing of credits lines.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <stdexcept>

#include "tools/pictures/credits_layout.h"
#include "tools/pictures/picture_plane.h"
#include "tools/pictures/pictures.h"
#include "tools/pictures/text_renderer.h"
#include "tools/pictures/tile_noise.h"

namespace {

TEST(TileNoise, RepeatsWithItsPeriodAndVariesWithin) {
  double lo = 1e9, hi = -1e9;
  for (const int period : {2, 3, 5, 8}) {
    for (double x = 0.05; x < period; x += 0.37) {
      for (double y = 0.11; y < period; y += 0.41) {
        const double v = tile_noise(x, y, period, 7);
        EXPECT_NEAR(tile_noise(x + period, y, period, 7), v, 1e-12);
        EXPECT_NEAR(tile_noise(x, y - period, period, 7), v, 1e-12);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
  }
  EXPECT_GT(hi - lo, 1.0);
  EXPECT_LE(hi, 1.5);
  EXPECT_GE(lo, -1.5);
}

TEST(TileNoise, FbmRepeatsOverTheUnitSquare) {
  for (double u = 0.0; u < 1.0; u += 0.093) {
    EXPECT_NEAR(tile_fbm(u, 0.0, 3, 4, 0.5, 11), tile_fbm(u, 1.0, 3, 4, 0.5, 11), 1e-9);
    EXPECT_NEAR(tile_fbm(0.0, u, 3, 4, 0.5, 11), tile_fbm(1.0, u, 3, 4, 0.5, 11), 1e-9);
  }
}

TEST(PlaneBlur, WrappedBlurKeepsAllTheLightAndBlackEdgesLoseSome) {
  Plane p(16, 12);
  p.at(0, 0) = 1.0f;  // a corner spot: a blur spills it over the edges
  p.at(9, 5) = 2.0f;
  const auto total = [](const Plane& q) { return std::accumulate(q.v.begin(), q.v.end(), 0.0); };
  const Plane wrapped = blurred(p, 1.5f, PlaneEdge::wrapped);
  EXPECT_NEAR(total(wrapped), 3.0, 1e-4);
  EXPECT_GT(wrapped.at(15, 11), 0.0f);  // came round from the opposite corner
  const Plane lost = blurred(p, 1.5f, PlaneEdge::black);
  EXPECT_LT(total(lost), 2.9);
  EXPECT_EQ(lost.at(15, 11), 0.0f);
  // A blur spreads the light: the peak drops, its neighbours rise symmetrically.
  EXPECT_LT(wrapped.at(9, 5), 2.0f);
  EXPECT_NEAR(wrapped.at(8, 5), wrapped.at(10, 5), 1e-6);
  EXPECT_NEAR(wrapped.at(9, 4), wrapped.at(9, 6), 1e-6);
}

TEST(PlaneLevels, LiftBlackClearsHazeAndBytesRoundAndClip) {
  Plane p(4, 1);
  p.v = {0.005f, 0.5f, 1.0f, 1.7f};
  lift_black(p, 0.01f);
  EXPECT_EQ(p.v[0], 0.0f);
  EXPECT_NEAR(p.v[2], 1.0f, 1e-6);
  EXPECT_EQ(level_byte(-0.2f), 0);
  EXPECT_EQ(level_byte(0.5f / 255.0f - 1e-4f), 0);
  EXPECT_EQ(level_byte(128.0f / 255.0f), 128);
  EXPECT_EQ(level_byte(3.0f), 255);
  const RgbBytes grey = grey_rgb(p);
  ASSERT_EQ(grey.size(), 12u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(grey[3 * i], grey[3 * i + 1]);
    EXPECT_EQ(grey[3 * i], grey[3 * i + 2]);
  }
}

TEST(TextFace, CapitalsHaveTheRequestedHeight) {
  TextFace face(credits_text_font_file);
  for (const double cap : {13.0, 14.0, 16.0}) {
    face.set_cap_height(cap);
    const InkStrip h = letter_line(face, "H", 1.0f);
    EXPECT_NEAR(h.ink.height, cap, 1.0) << cap;
    EXPECT_EQ(h.cap, static_cast<int>(cap));
    EXPECT_NEAR(h.baseline, cap, 1.0);  // H stands on the baseline
  }
}

TEST(TextFace, InkWidthFollowsTheAdvanceAndTrackingWidens) {
  TextFace face(credits_text_font_file);
  face.set_cap_height(14.0);
  const std::string text = "MORVANE ZELTAK";
  const InkStrip plain = letter_line(face, text, 1.0f);
  EXPECT_NEAR(plain.ink.width, face.advance(text), 6.0);
  face.set_tracking(3.0);
  const InkStrip spaced = letter_line(face, text, 1.0f);
  EXPECT_NEAR(spaced.ink.width - plain.ink.width, 3.0 * (text.size() - 1), 2.0);
}

TEST(TextFace, SlantLeansTheLettersRight) {
  TextFace face(credits_logo_font_file);
  face.set_cap_height(20.0);
  const InkStrip upright = letter_line(face, "I", 1.0f);
  face.set_slant(0.25);
  const InkStrip leaning = letter_line(face, "I", 1.0f);
  // A 20-row letter leaning by a quarter is about 5 columns wider.
  EXPECT_NEAR(leaning.ink.width - upright.ink.width, 5.0, 1.5);
  // Its top row starts further right than its bottom row.
  const auto first_lit = [](const Plane& p, int y) {
    for (int x = 0; x < p.width; ++x) {
      if (level_byte(p.at(x, y)) > 128) return x;
    }
    return -1;
  };
  EXPECT_GT(first_lit(leaning.ink, 1), first_lit(leaning.ink, leaning.ink.height - 2) + 2);
}

TEST(TextFace, AMissingFontFileIsReported) {
  EXPECT_THROW(TextFace("/nonexistent/font.ttf"), std::runtime_error);
}

InkStrip block_strip(int width, int height, int baseline, int cap) {
  InkStrip s{Plane(width, height, 1.0f), baseline, cap};
  return s;
}

TEST(StackLines, FirstInkStartsAndLastInkEndsOnTheGivenRows) {
  Plane page(64, 200);
  std::vector<StackedLine> lines;
  lines.push_back({block_strip(20, 10, 10, 10), LineAlign::left, 0, 0});
  lines.push_back({block_strip(30, 12, 10, 10), LineAlign::centre, 5, 1});  // 2 rows below baseline
  lines.push_back({block_strip(10, 10, 10, 10), LineAlign::right, 5, 3});
  const std::vector<int> tops = stack_lines(page, lines, 20, 150, 4);
  ASSERT_EQ(tops.size(), 3u);
  EXPECT_EQ(tops[0], 20);
  EXPECT_EQ(tops[2] + 9, 150);
  // Spare rows are shared 1 : 3 between the two gaps.
  const int spare = (150 - 20 + 1) - (10 + 5 + 10 + 5 + 10);
  EXPECT_EQ(tops[1] - (tops[0] + 10) - 5, spare / 4);
  // Alignment: left margin, centred, right margin.
  EXPECT_EQ(page.at(4, 20), 1.0f);
  EXPECT_EQ(page.at(3, 20), 0.0f);
  EXPECT_EQ(page.at(17, tops[1]), 1.0f);
  EXPECT_EQ(page.at(16, tops[1]), 0.0f);
  EXPECT_EQ(page.at(59, 150), 1.0f);
  EXPECT_EQ(page.at(60, 150), 0.0f);
  EXPECT_EQ(page.at(59, 151), 0.0f);
}

TEST(StackLines, RefusesWhatCannotBeSetCleanly) {
  Plane page(64, 100);
  const auto two_lines = [](int gap, int stretch, int width) {
    std::vector<StackedLine> lines;
    lines.push_back({block_strip(width, 10, 10, 10), LineAlign::centre, 0, 0});
    lines.push_back({block_strip(20, 10, 10, 10), LineAlign::centre, gap, stretch});
    return lines;
  };
  // Too tall for the rows, rows left over with nothing to stretch, too wide.
  EXPECT_THROW(stack_lines(page, two_lines(5, 1, 20), 0, 20, 4), std::runtime_error);
  EXPECT_THROW(stack_lines(page, two_lines(5, 0, 20), 0, 60, 4), std::runtime_error);
  EXPECT_THROW(stack_lines(page, two_lines(5, 1, 60), 0, 60, 4), std::runtime_error);
  // A gap of 0 would set the second line's ink right under the first.
  EXPECT_THROW(stack_lines(page, two_lines(0, 0, 20), 0, 19, 4), std::runtime_error);
  EXPECT_NO_THROW(stack_lines(page, two_lines(1, 0, 20), 0, 20, 4));
}

}  // namespace
