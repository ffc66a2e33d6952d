// Every picture is embedded with exactly the bytes of its size, and is exactly what the
// picture generator draws (the generator ran in its own process at build time, so this
// also shows that the drawing is deterministic).
#include <gtest/gtest.h>

#include <cstring>

#include "assets/asset_lookup.h"
#include "tools/pictures/pictures.h"

namespace {

struct PictureFormat {
  int id;
  int width;
  int height;
  uint32_t bytes;
};

const PictureFormat formats[] = {
    {asset_flower, 128, 128, 49152},        {asset_star_burst, 128, 128, 49152},
    {asset_chrome, 128, 128, 49152},        {asset_veins, 256, 256, 196608},
    {asset_credits_top, 256, 1024, 786432}, {asset_credits_bottom, 256, 1024, 786432},
};

TEST(PictureFormat, EachPictureHasExactlyItsRawRgbSize) {
  for (const PictureFormat& f : formats) {
    SCOPED_TRACE(f.id);
    const AssetBytes a = find_asset(f.id);
    ASSERT_NE(a.data, nullptr);
    EXPECT_EQ(a.size, f.bytes);
    EXPECT_EQ(a.size, static_cast<uint32_t>(f.width * f.height * 3));
  }
}

TEST(PictureFormat, TheAssetTableGivesEachPictureItsSize) {
  ASSERT_EQ(std::size(picture_ids), std::size(formats));
  for (size_t i = 0; i < std::size(formats); ++i) {
    SCOPED_TRACE(formats[i].id);
    EXPECT_EQ(picture_ids[i], formats[i].id);
    const Picture p = find_picture(formats[i].id);
    ASSERT_NE(p.rgb, nullptr);
    EXPECT_EQ(p.width, formats[i].width);
    EXPECT_EQ(p.height, formats[i].height);
  }
}

TEST(PictureFormat, EmbeddedBytesAreWhatTheGeneratorDraws) {
  const std::vector<RgbBytes> drawn = draw_all_pictures();
  ASSERT_EQ(drawn.size(), std::size(formats));
  for (size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE(formats[i].id);
    const AssetBytes a = find_asset(formats[i].id);
    ASSERT_EQ(drawn[i].size(), a.size);
    EXPECT_EQ(std::memcmp(drawn[i].data(), a.data, a.size), 0);
  }
}

TEST(PictureFormat, PicturesAreNotBlankOrFlat) {
  // A placeholder or a failed drawing would be one level all over.
  for (const PictureFormat& f : formats) {
    SCOPED_TRACE(f.id);
    const AssetBytes a = find_asset(f.id);
    ASSERT_NE(a.data, nullptr);
    uint8_t lo = 255, hi = 0;
    for (uint32_t i = 0; i < a.size; ++i) {
      lo = std::min(lo, a.data[i]);
      hi = std::max(hi, a.data[i]);
    }
    EXPECT_GE(hi - lo, 150);
  }
}

}  // namespace
