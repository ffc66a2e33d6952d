// The two credits pages: where their lines of lettering lie, row by row, and the
// signature line that stays on screen once the scroll has come to rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/pictures/picture_view.h"

namespace {

constexpr int page_width = 256;
constexpr int page_height = 1024;

PictureView top_page() { return embedded_picture(asset_credits_top); }
PictureView bottom_page() { return embedded_picture(asset_credits_bottom); }

TEST(CreditsPages, BothPagesAre256WideAnd1024Tall) {
  for (const PictureView& p : {top_page(), bottom_page()}) {
    ASSERT_NE(p.data, nullptr);
    EXPECT_EQ(p.width, page_width);
    EXPECT_EQ(p.height, page_height);
  }
}

void expect_black_rows(const PictureView& p, int first, int last) {
  for (int y = first; y <= last; ++y) EXPECT_TRUE(p.row_black(y)) << "row " << y;
}

TEST(CreditsPages, TopPageHas29LinesBetweenRows18And913) {
  const PictureView p = top_page();
  ASSERT_NE(p.data, nullptr);
  const std::vector<RowBand> bands = text_bands(p, 0, page_height - 1);
  ASSERT_EQ(bands.size(), 29u);
  EXPECT_GE(bands.front().first, 18);
  EXPECT_LE(bands.front().first, 22);
  EXPECT_LE(bands.back().last, 913);
  EXPECT_GE(bands.back().last, 900);
}

TEST(CreditsPages, TopPageEndsWith110BlackRows) {
  const PictureView p = top_page();
  ASSERT_NE(p.data, nullptr);
  expect_black_rows(p, page_height - 110, page_height - 1);
}

TEST(CreditsPages, LettersAreAbout13To16TexelsHighAndTheLogoIsLarger) {
  const PictureView p = top_page();
  ASSERT_NE(p.data, nullptr);
  const std::vector<RowBand> bands = text_bands(p, 0, page_height - 1);
  ASSERT_EQ(bands.size(), 29u);
  std::vector<int> heights;
  for (const RowBand& b : bands) heights.push_back(b.height());
  // Third line: the production's name in the larger logo lettering.
  EXPECT_GE(heights[2], 24);
  // Every other line: capitals of 13 to 16 rows, plus a row or three where a comma,
  // a Q's tail or the round letters' overshoot reach past them.
  for (size_t i = 0; i < heights.size(); ++i) {
    if (i == 2) continue;
    EXPECT_GE(heights[i], 13) << "line " << i + 1;
    EXPECT_LE(heights[i], 20) << "line " << i + 1;
  }
  std::vector<int> sorted(heights);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_GE(sorted[sorted.size() / 2], 14);
  EXPECT_LE(sorted[sorted.size() / 2], 16);
}

// Leftmost and rightmost lit columns within a band.
std::pair<int, int> band_columns(const PictureView& p, const RowBand& b) {
  int lo = page_width, hi = -1;
  for (int y = b.first; y <= b.last; ++y) {
    for (int x = 0; x < page_width; ++x) {
      if (p.at(x, y).black()) continue;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
  }
  return {lo, hi};
}

TEST(CreditsPages, TopPageHeadingsSitLeftAndHandlesRight) {
  const PictureView p = top_page();
  ASSERT_NE(p.data, nullptr);
  const std::vector<RowBand> bands = text_bands(p, 0, page_height - 1);
  ASSERT_EQ(bands.size(), 29u);
  // Lines counted from 1: code heading 7, its handles 8 and 9; music heading 10, its
  // handle and the musician's other groups 11 and 12; greetings heading 19 and its
  // short right-aligned line 20; the nine group names 21 to 29, centred.
  for (const int heading : {7, 10, 19}) {
    const auto [lo, hi] = band_columns(p, bands[heading - 1]);
    EXPECT_LE(lo, 16) << "line " << heading;
    EXPECT_LT(hi, page_width * 3 / 5) << "line " << heading;
  }
  for (const int handle : {8, 9, 11, 12, 20}) {
    const auto [lo, hi] = band_columns(p, bands[handle - 1]);
    EXPECT_GE(hi, page_width - 16) << "line " << handle;
  }
  for (int name = 21; name <= 29; ++name) {
    const auto [lo, hi] = band_columns(p, bands[name - 1]);
    EXPECT_NEAR((lo + hi) / 2.0, page_width / 2.0, 3.0) << "line " << name;
    EXPECT_GT(lo, 16) << "line " << name;
  }
}

TEST(CreditsPages, BottomPageRemarkFarewellJokesAndSloganEndByRow655) {
  const PictureView p = bottom_page();
  ASSERT_NE(p.data, nullptr);
  const std::vector<RowBand> bands = text_bands(p, 0, 981);
  // Four remark lines, two farewell lines, four jokes and the slogan.
  ASSERT_EQ(bands.size(), 11u);
  EXPECT_GE(bands[0].first, 34);
  EXPECT_LE(bands[3].last, 130);
  EXPECT_GT(bands[4].first, 130);
  EXPECT_LE(bands.back().last, 655);
  expect_black_rows(p, 0, 33);
  expect_black_rows(p, 656, 981);
  for (const RowBand& b : bands) {
    const auto [lo, hi] = band_columns(p, b);
    EXPECT_NEAR((lo + hi) / 2.0, page_width / 2.0, 3.0) << "band from row " << b.first;
  }
}

TEST(CreditsPages, SignatureLineFillsRows982To1014AcrossTheFullWidth) {
  const PictureView p = bottom_page();
  ASSERT_NE(p.data, nullptr);
  const std::vector<RowBand> bands = text_bands(p, 982, page_height - 1);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(bands[0].first, 982);
  EXPECT_EQ(bands[0].last, 1014);
  expect_black_rows(p, 1015, page_height - 1);
  const auto [lo, hi] = band_columns(p, bands[0]);
  EXPECT_LE(lo, 8);
  EXPECT_GE(hi, page_width - 9);

  // The group's logo at the left and the year at the right, with black between them
  // above the rule: look at the lettering rows only.
  std::vector<bool> lit(page_width, false);
  for (int y = 982; y < 1010; ++y) {
    for (int x = 0; x < page_width; ++x) lit[x] = lit[x] || !p.at(x, y).black();
  }
  int runs = 0;
  int widest_run = 0, widest_start = 0, gap_start = -1, widest_gap = 0;
  for (int x = 0, run = 0; x <= page_width; ++x) {
    if (x < page_width && lit[x]) {
      if (run == 0) ++runs;
      ++run;
      if (run > widest_run) {
        widest_run = run;
        widest_start = x - run + 1;
      }
      if (gap_start >= 0) widest_gap = std::max(widest_gap, x - gap_start);
      gap_start = -1;
    } else {
      run = 0;
      if (gap_start < 0) gap_start = x;
    }
  }
  EXPECT_GE(runs, 2);
  EXPECT_LT(widest_start, 32) << "the logo starts at the left";
  EXPECT_GE(widest_run, page_width / 3) << "the logo is the widest piece";
  EXPECT_GE(widest_gap, 8) << "logo and year stand apart";
  EXPECT_TRUE(lit[page_width - 16]) << "the year reaches the right";
}

TEST(CreditsPages, TheRestingViewShowsOnlyTheSignature) {
  // The scroll rests showing rows 830 to 1023 of the second page: there, the
  // signature is all there is.
  const PictureView p = bottom_page();
  ASSERT_NE(p.data, nullptr);
  const std::vector<RowBand> bands = text_bands(p, 830, page_height - 1);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(bands[0].first, 982);
}

}  // namespace
