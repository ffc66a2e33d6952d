// The four texture pictures: colours, share of black, borders and the figures each
// picture is drawn to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tests/pictures/picture_view.h"

namespace {

// Each accessor goes through embedded_picture, so a picture whose bytes do not match the asset
// table's size comes back with null data; every test asserts data before it reads pixels.
PictureView flower() { return embedded_picture(asset_flower); }
PictureView star_burst() { return embedded_picture(asset_star_burst); }
PictureView chrome() { return embedded_picture(asset_chrome); }
PictureView veins() { return embedded_picture(asset_veins); }

// Counts the pixels whose three channels are not all equal, over rows from_row to to_row inclusive
// and over every column, so a fully grey range gives 0.
int count_coloured(const PictureView& p, int from_row, int to_row) {
  int n = 0;
  for (int y = from_row; y <= to_row; ++y) {
    for (int x = 0; x < p.width; ++x) n += !p.at(x, y).grey();
  }
  return n;
}

TEST(TexturePictures, FlowerChromeAndCreditsAreGreyOnly) {
  for (const int id : {asset_flower, asset_chrome, asset_credits_top, asset_credits_bottom}) {
    SCOPED_TRACE(id);
    const PictureView p = embedded_picture(id);
    ASSERT_NE(p.data, nullptr);
    EXPECT_EQ(count_coloured(p, 0, p.height - 1), 0);
  }
}

TEST(TexturePictures, StarBurstIsGreyExceptAFewDimColouredPixelsInItsFirstRow) {
  const PictureView p = star_burst();
  ASSERT_NE(p.data, nullptr);
  // Rows 1 to the last must be purely grey. Row 0 is checked on its own: it must hold 1 to 12
  // coloured pixels, and every pixel in it, grey or not, must stay below 30 in all three channels.
  EXPECT_EQ(count_coloured(p, 1, p.height - 1), 0);
  const int coloured = count_coloured(p, 0, 0);
  EXPECT_GE(coloured, 1);
  EXPECT_LE(coloured, 12);
  for (int x = 0; x < p.width; ++x) {
    const Rgb c = p.at(x, 0);
    EXPECT_LT(std::max({c.r, c.g, c.b}), 30) << "column " << x;
  }
}

TEST(TexturePictures, ShareOfBlackPixels) {
  struct Case {
    int id;
    double low, high;
  };
  // Each case bounds the share of pixels that are exactly (0,0,0); a range of 0.0 to 0.0 allows no
  // black pixel at all, as for chrome and veins.
  const Case cases[] = {
      {asset_flower, 0.42, 0.62},      {asset_star_burst, 0.42, 0.62},
      {asset_credits_top, 0.82, 0.90}, {asset_credits_bottom, 0.88, 0.95},
      {asset_chrome, 0.0, 0.0},        {asset_veins, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const PictureView p = embedded_picture(c.id);
    ASSERT_NE(p.data, nullptr);
    const double share = black_share(p);
    EXPECT_GE(share, c.low);
    EXPECT_LE(share, c.high);
  }
}

TEST(TexturePictures, FlowerAndStarBurstHaveBlackBorders) {
  const PictureView f = flower();
  const PictureView s = star_burst();
  ASSERT_NE(f.data, nullptr);
  ASSERT_NE(s.data, nullptr);
  // One index from 0 to 127 walks all four edges of the 128 x 128 picture at once: the top row,
  // the bottom row, the left column and the right column.
  for (int i = 0; i < 128; ++i) {
    EXPECT_TRUE(f.at(i, 0).black() && f.at(i, 127).black() && f.at(0, i).black() &&
                f.at(127, i).black())
        << "flower border at " << i;
    // The star burst's first row holds its dim specks; every other border pixel is black.
    EXPECT_TRUE(s.at(i, 127).black()) << "star burst last row at " << i;
    // The sides skip row 0 because that pixel belongs to the first row, where the specks may sit.
    if (i > 0) {
      EXPECT_TRUE(s.at(0, i).black() && s.at(127, i).black()) << "star burst side at row " << i;
    }
  }
}

TEST(TexturePictures, FlowerIsCentredFillsThreeQuartersAndPeaksNear250) {
  const PictureView p = flower();
  ASSERT_NE(p.data, nullptr);
  // Only the red channel is read, which is enough because the flower is grey only. The weighted
  // centroid uses pixel centres (x + 0.5), so a shape centred exactly gives 64.0.
  double sum = 0, sx = 0, sy = 0;
  int x0 = 128, x1 = -1, y0 = 128, y1 = -1, peak = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const int v = p.at(x, y).r;
      peak = std::max(peak, v);
      sum += v;
      sx += v * (x + 0.5);
      sy += v * (y + 0.5);
      // The bounding box counts only pixels of 64 or more, so faint glow does not widen it; a box
      // 96 pixels wide gives 96 / 128 = 0.75.
      if (v >= 64) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  EXPECT_NEAR(sx / sum, 64.0, 3.0);
  EXPECT_NEAR(sy / sum, 64.0, 3.0);
  EXPECT_NEAR((x1 - x0 + 1) / 128.0, 0.75, 0.1);
  EXPECT_NEAR((y1 - y0 + 1) / 128.0, 0.75, 0.1);
  EXPECT_GE(peak, 240);
  EXPECT_LE(peak, 252);
}

TEST(TexturePictures, StarBurstHasItsBrightestLightInTheCentreAndFiveSparkles) {
  const PictureView p = star_burst();
  ASSERT_NE(p.data, nullptr);
  struct Region {
    const char* name;
    int x0, y0, x1, y1;
    bool sparkle;
  };
  // In stored order: the first row is the top.
  const Region regions[] = {
      {"upper left", 8, 8, 48, 48, true},
      {"upper right", 80, 8, 120, 48, true},
      {"left", 4, 52, 32, 84, true},
      {"right", 96, 44, 124, 84, true},
      {"bottom", 44, 96, 84, 124, true},
      {"lower left", 4, 92, 36, 124, false},
      {"lower right", 92, 92, 124, 124, false},
  };
  // Regions are half-open (x0 <= x < x1, y0 <= y < y1), so "upper left" covers 40 x 40 pixels.
  // Sparkle regions must reach red 200, while the two lower corners must stay below 120.
  for (const Region& r : regions) {
    int peak = 0;
    for (int y = r.y0; y < r.y1; ++y) {
      for (int x = r.x0; x < r.x1; ++x) peak = std::max<int>(peak, p.at(x, y).r);
    }
    if (r.sparkle) {
      EXPECT_GE(peak, 200) << r.name;
    } else {
      EXPECT_LT(peak, 120) << r.name;
    }
  }
  // The centre itself is at full brightness.
  int centre_peak = 0;
  // This 8 x 8 block, 60 to 67 on each axis, straddles the centre point (64, 64).
  for (int y = 60; y < 68; ++y) {
    for (int x = 60; x < 68; ++x) centre_peak = std::max<int>(centre_peak, p.at(x, y).r);
  }
  EXPECT_GE(centre_peak, 250);
}

TEST(TexturePictures, ChromeIsPaleWithDarkCreasesAndNoBlack) {
  const PictureView p = chrome();
  ASSERT_NE(p.data, nullptr);
  double sum = 0;
  int lo = 255, hi = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const int v = p.at(x, y).r;
      sum += v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // The mean red over all 16384 pixels must lie between 156 and 168. The darkest pixel must be 65
  // to 85, dark enough for creases but never black.
  EXPECT_NEAR(sum / (128.0 * 128.0), 162.0, 6.0);
  EXPECT_GE(lo, 65);
  EXPECT_LE(lo, 85);
  EXPECT_GE(hi, 240);
}

// Mean absolute difference between two rows (or columns) of the chrome picture.
double line_difference(const PictureView& p, int a, int b, bool columns) {
  // Both modes take p.width samples, which matches the column length only because the chrome
  // picture is square.
  double sum = 0;
  for (int i = 0; i < p.width; ++i) {
    const int va = columns ? p.at(a, i).r : p.at(i, a).r;
    const int vb = columns ? p.at(b, i).r : p.at(i, b).r;
    sum += std::abs(va - vb);
  }
  return sum / p.width;
}

TEST(TexturePictures, ChromeOppositeEdgesMatchAsWellAsNeighbouringLines) {
  const PictureView p = chrome();
  ASSERT_NE(p.data, nullptr);
  for (const bool columns : {false, true}) {
    SCOPED_TRACE(columns ? "columns" : "rows");
    double mean = 0, worst = 0;
    // There are 127 neighbouring pairs, so dividing each difference by 127 sums to their mean.
    for (int i = 0; i + 1 < 128; ++i) {
      const double d = line_difference(p, i, i + 1, columns);
      mean += d / 127.0;
      worst = std::max(worst, d);
    }
    // The wrap seam, last line against first, must look like an ordinary neighbouring pair: within
    // 1.6 times the mean and no worse than the worst pair, which is what a tiling texture needs.
    const double seam = line_difference(p, 127, 0, columns);
    EXPECT_LE(seam, 1.6 * mean);
    EXPECT_LE(seam, worst);
    // ... while lines that are not neighbours differ clearly more, so the seam's
    // match is no accident of a flat picture.
    EXPECT_GT(line_difference(p, 127, 64, columns), 1.5 * seam);
    EXPECT_GT(line_difference(p, 0, 64, columns), 1.5 * seam);
  }
}

TEST(TexturePictures, VeinsAreNavyToCyanWithRedAtMost45AndNoBlack) {
  const PictureView p = veins();
  ASSERT_NE(p.data, nullptr);
  int max_r = 0, max_g = 0, max_b = 0, min_b = 255, min_r = 255, min_g = 255;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const Rgb c = p.at(x, y);
      max_r = std::max<int>(max_r, c.r);
      max_g = std::max<int>(max_g, c.g);
      max_b = std::max<int>(max_b, c.b);
      min_r = std::min<int>(min_r, c.r);
      min_g = std::min<int>(min_g, c.g);
      min_b = std::min<int>(min_b, c.b);
      // ASSERT stops at the first offending pixel instead of reporting up to 65536 failures, and
      // the streamed coordinates locate that pixel.
      ASSERT_LE(c.r, 45) << x << "," << y;
      ASSERT_GE(c.b, c.r) << x << "," << y;  // blue to cyan, never toward red or yellow
      ASSERT_GE(c.b, 40) << x << "," << y;   // never black: the ground is deep navy
    }
  }
  // The darkest ground is about (1, 5, 46), the hottest thread about (45, 239, 242).
  EXPECT_LE(min_r, 3);
  EXPECT_LE(min_g, 10);
  EXPECT_NEAR(min_b, 46, 8);
  EXPECT_NEAR(max_r, 45, 3);
  EXPECT_NEAR(max_g, 239, 8);
  EXPECT_NEAR(max_b, 242, 8);
}

TEST(TexturePictures, VeinsFillTheSquareToItsEdges) {
  const PictureView p = veins();
  ASSERT_NE(p.data, nullptr);
  // Every 32 x 32 block, the edge blocks included, is crossed by a glowing thread.
  for (int by = 0; by < 256; by += 32) {
    for (int bx = 0; bx < 256; bx += 32) {
      int brightest = 0;
      for (int y = by; y < by + 32; ++y) {
        for (int x = bx; x < bx + 32; ++x) brightest = std::max<int>(brightest, p.at(x, y).g);
      }
      EXPECT_GE(brightest, 64) << "block at " << bx << "," << by;
    }
  }
}

}  // namespace
