// A picture's size comes from the embedded table, and a picture whose bytes do
// not fill exactly width x height x 3 is refused rather than read past its end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "assets/asset_lookup.h"

namespace {

const unsigned char bytes[64] = {};

// A table laid out as the generated one is: one row per asset, a zero row last.
const EmbeddedAsset fixture[] = {
    {10, 0, 2, 2, bytes, 12},     // 2 x 2 RGB: exactly its size
    {11, 0, 2, 2, bytes, 11},     // one byte short: the last pixel would be read past the end
    {12, 0, 2, 2, bytes, 13},     // one byte over
    {13, 0, 4, 1, bytes, 12},     // 4 x 1: the same bytes, another shape
    {14, 0, 0, 0, bytes, 40},     // data without a size (the music)
    {15, 3, 2, 2, bytes, 12},     // a picture's size, but another kind
    {0, 0, 0, 0, nullptr, 0},
};

struct Case {
  int id;
  bool usable;
  int width;
  int height;
  const char* problem;  // part of the refusal's text
};

TEST(PictureLookup, UsesTheTableSizeAndRefusesAMismatch) {
  const Case cases[] = {
      {10, true, 2, 2, ""},
      {11, false, 2, 2, "picture 11 holds 11 bytes, but 2 x 2 raw RGB needs 12"},
      {12, false, 2, 2, "picture 12 holds 13 bytes, but 2 x 2 raw RGB needs 12"},
      {13, true, 4, 1, ""},
      {14, false, 0, 0, "asset 14 is no picture"},
      {15, false, 0, 0, "picture 15 is not embedded"},
      {99, false, 0, 0, "picture 99 is not embedded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Picture p = find_picture_in(fixture, c.id);
    EXPECT_EQ(p.rgb != nullptr, c.usable);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    char why[160];
    picture_problem(c.id, p, why, sizeof why);
    if (c.usable) {
      EXPECT_STREQ(why, "");
    } else {
      EXPECT_NE(std::string(why).find(c.problem), std::string::npos) << why;
    }
  }
}

TEST(PictureLookup, AProblemTextIsCutToTheBufferAndTerminated) {
  const Picture p = find_picture_in(fixture, 11);
  char why[12];
  std::memset(why, 'x', sizeof why);
  picture_problem(11, p, why, sizeof why);
  EXPECT_EQ(std::string(why), "picture 11 ");
}

TEST(PictureLookup, EveryPictureOfTheShowComesWithItsSize) {
  for (int id : {asset_flower, asset_star_burst, asset_chrome, asset_veins, asset_credits_top,
                 asset_credits_bottom}) {
    SCOPED_TRACE(id);
    const Picture p = find_picture(id);
    ASSERT_NE(p.rgb, nullptr);
    EXPECT_EQ(p.rgb, find_asset(id).data);
    EXPECT_EQ(p.size, static_cast<uint32_t>(p.width * p.height * 3));
  }
  // The music is data but no picture.
  EXPECT_EQ(find_picture(asset_music).rgb, nullptr);
}

}  // namespace
