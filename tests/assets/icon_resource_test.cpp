// Icon group 101 and its image as embedded, and the decoder that turns an icon
// image into RGBA.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "assets/asset_lookup.h"
#include "assets/icon_image.h"
#include "platform/offscreen/png_file.h"

namespace {

// Reads four bytes as a little-endian unsigned 32-bit value, the order the image header's fields
// are stored in.
uint32_t u32_at(const unsigned char* p) {
  return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
}

// Decodes the embedded icon image. On failure it records the failure and returns an empty
// IconRgba, so the calling test goes on to report its own mismatches.
IconRgba embedded_icon() {
  const AssetBytes image = find_asset(asset_icon_image, AssetKind::icon_image);
  auto icon = decode_icon_image(image.data, image.size);
  if (!icon) ADD_FAILURE() << "icon 1 does not decode";
  return icon.value_or(IconRgba{});
}

// Decoded pixels are four bytes each (red, green, blue, alpha), in rows of width pixels from the
// top. There is no bounds check, so x and y must lie inside the image.
const uint8_t* pixel(const IconRgba& icon, int x, int y) {
  return &icon.rgba[static_cast<size_t>((y * icon.width + x) * 4)];
}
bool opaque(const IconRgba& icon, int x, int y) { return pixel(icon, x, y)[3] == 255; }
// Dark blue is palette entry 4, (0, 0, 128), fully opaque.
bool is_blue(const IconRgba& icon, int x, int y) {
  const uint8_t* p = pixel(icon, x, y);
  return p[0] == 0 && p[1] == 0 && p[2] == 128 && p[3] == 255;
}
bool is_black(const IconRgba& icon, int x, int y) {
  const uint8_t* p = pixel(icon, x, y);
  return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255;
}

TEST(IconGroup, IsTwentyBytesOfferingOne32x32SixteenColourImage) {
  const AssetBytes group = find_asset(asset_icon_group, AssetKind::icon_group);
  ASSERT_EQ(group.size, 20u);
  // Six bytes of directory header come first, then one 14-byte entry. The image size 744 is stored
  // little-endian as 0xE8, 0x02.
  const unsigned char expected[20] = {0,    0,    1,  0, 1, 0,        // reserved, icon, one image
                                      32,   32,   16, 0, 1, 0, 4, 0,  // size, colours, planes, bits
                                      0xE8, 0x02, 0,  0, 1, 0};       // 744 bytes, image 1
  EXPECT_EQ(std::memcmp(group.data, expected, 20), 0);
  const auto entries = read_icon_group(group.data, group.size);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  const IconGroupEntry& e = entries->front();
  EXPECT_EQ(e.width, 32);
  EXPECT_EQ(e.height, 32);
  EXPECT_EQ(e.color_count, 16);
  EXPECT_EQ(e.planes, 1);
  EXPECT_EQ(e.bit_count, 4);
  EXPECT_EQ(e.bytes, 744u);
  EXPECT_EQ(e.image_id, 1);
  // The entry names the image that is embedded, with its size.
  EXPECT_EQ(find_asset(e.image_id, AssetKind::icon_image).size, e.bytes);
}

TEST(IconImage, HeaderAndTheStandardSixteenColours) {
  const AssetBytes image = find_asset(asset_icon_image, AssetKind::icon_image);
  ASSERT_EQ(image.size, 744u);
  const unsigned char* b = image.data;
  EXPECT_EQ(u32_at(b), 40u);         // header size
  EXPECT_EQ(u32_at(b + 4), 32u);     // width
  // The stored height covers the colour bitmap and the mask stacked together, so the icon itself
  // is 32 rows.
  EXPECT_EQ(u32_at(b + 8), 64u);     // colour rows plus mask rows
  EXPECT_EQ(b[12] | b[13] << 8, 1);  // planes
  EXPECT_EQ(b[14] | b[15] << 8, 4);  // bits per pixel
  EXPECT_EQ(u32_at(b + 16), 0u);     // uncompressed
  const std::array<std::array<uint8_t, 3>, 16> standard{{
      {0, 0, 0},
      {128, 0, 0},
      {0, 128, 0},
      {128, 128, 0},
      {0, 0, 128},
      {128, 0, 128},
      {0, 128, 128},
      {192, 192, 192},
      {128, 128, 128},
      {255, 0, 0},
      {0, 255, 0},
      {255, 255, 0},
      {0, 0, 255},
      {255, 0, 255},
      {0, 255, 255},
      {255, 255, 255},
  }};
  for (size_t i = 0; i < 16; ++i) {
    // Palette entries start right after the 40-byte header, four bytes each, so red is entry[2]
    // and blue is entry[0].
    const unsigned char* entry = b + 40 + i * 4;  // blue, green, red, 0
    EXPECT_EQ(entry[2], standard[i][0]) << i;
    EXPECT_EQ(entry[1], standard[i][1]) << i;
    EXPECT_EQ(entry[0], standard[i][2]) << i;
    EXPECT_EQ(entry[3], 0) << i;
  }
  // 40 + 64 + 512 + 128: nothing else follows the mask.
  EXPECT_EQ(40 + 64 + 32 * 16 + 32 * 4, 744);
}

TEST(IconImage, TransparentPixelsAreStoredBlackSoTheMaskAloneDecides) {
  const AssetBytes image = find_asset(asset_icon_image, AssetKind::icon_image);
  ASSERT_EQ(image.size, 744u);
  // Colour rows start at 104, after the header and the 64-byte palette. Each row is 32 four-bit
  // pixels, 16 bytes. The mask follows at 104 + 512 = 616, one bit per pixel and four bytes a row.
  const unsigned char* colours = image.data + 104;
  const unsigned char* mask = image.data + 616;
  std::set<int> used;
  for (int row = 0; row < 32; ++row) {
    for (int x = 0; x < 32; ++x) {
      // Shifts bind tighter than &, so this is (byte >> shift) & 0xF: an even column takes the
      // high nibble and an odd one the low. In the mask, column 0 is the top bit, and a set bit
      // means transparent.
      const int index = colours[row * 16 + x / 2] >> (x % 2 == 0 ? 4 : 0) & 0xF;
      const bool transparent = mask[row * 4 + x / 8] >> (7 - x % 8) & 1;
      used.insert(index);
      if (transparent) {
        EXPECT_EQ(index, 0) << "stored row " << row << " column " << x;
      }
    }
  }
  EXPECT_EQ(used, (std::set<int>{0, 4}));  // black and dark blue only
}

TEST(IconImage, ShowsTheNameInDarkBlueLettersWithBlackShading) {
  const IconRgba icon = embedded_icon();
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  int top = 32, bottom = -1, left = 32, right = -1, blue = 0, black = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (!opaque(icon, x, y)) continue;
      ASSERT_TRUE(is_blue(icon, x, y) || is_black(icon, x, y)) << x << "," << y;
      (is_blue(icon, x, y) ? blue : black)++;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  // Rows 18 to 30, the upper half empty, across the width.
  EXPECT_EQ(top, 18);
  EXPECT_EQ(bottom, 30);
  EXPECT_LE(left, 1);
  EXPECT_GE(right, 29);
  EXPECT_GT(blue, 100);
  EXPECT_GE(black, 20);

  // The shading lies right under the letters' lower edges.
  for (int y = 0; y < 31; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (is_blue(icon, x, y) && !is_blue(icon, x, y + 1)) {
        EXPECT_TRUE(is_black(icon, x, y + 1)) << "no shade under " << x << "," << y;
      }
      if (is_black(icon, x, y + 1)) {
        EXPECT_TRUE(is_blue(icon, x, y)) << "shade at " << x << "," << y + 1 << " under nothing";
      }
    }
  }

  // Seven letters: seven runs of columns that hold blue.
  int letters = 0;
  bool in_letter = false;
  // A letter is a run of columns holding any blue. A new run starts only after a column with none,
  // so letters that touch would count as one.
  for (int x = 0; x < 32; ++x) {
    bool any = false;
    for (int y = 0; y < 32; ++y) any = any || is_blue(icon, x, y);
    if (any && !in_letter) ++letters;
    in_letter = any;
  }
  EXPECT_EQ(letters, 7);

  // Written where the test run keeps its pictures, to look at.
  write_png(ICON_PNG_PATH, icon.rgba.data(), icon.width, icon.height, 4, false);
}

// A hand-made 8 × 2 icon with 4-bit pixels, to pin the decoder's reading of
// row order, nibble order, mask bit order and the blue-green-red table.
std::vector<unsigned char> small_icon(uint16_t bits, int32_t stored_height, uint32_t colors_used) {
  // The 40-byte header holds width 8, the stored height as given, one plane at byte 12, bits per
  // pixel at 14 and the palette size at 32. Every other header byte, compression included, stays
  // 0.
  std::vector<unsigned char> b(40, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, 8);
  put32(8, static_cast<uint32_t>(stored_height));
  b[12] = 1;
  b[14] = static_cast<unsigned char>(bits);
  put32(32, colors_used);
  // Colours: 0 red, 1 green, 2 blue, 3 white, stored blue, green, red, 0.
  const unsigned char table[] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
  b.insert(b.end(), std::begin(table), std::end(table));
  // Pads the palette to colors_used entries, or to 2^bits when that is 0. With the 4 entries used
  // here nothing is added.
  const size_t extra = (colors_used != 0 ? colors_used : 1u << bits) * 4 - sizeof(table);
  b.insert(b.end(), extra, 0);
  // Stored bottom row first: bottom row 0 1 2 3 3 2 1 0, top row all 3 but the first 1.
  const unsigned char rows[] = {0x01, 0x23, 0x32, 0x10, 0x13, 0x33, 0x33, 0x33};
  b.insert(b.end(), std::begin(rows), std::end(rows));
  // Mask rows, four bytes each: bottom row transparent at x = 0, top row at x = 7.
  const unsigned char mask[] = {0x80, 0, 0, 0, 0x01, 0, 0, 0};
  b.insert(b.end(), std::begin(mask), std::end(mask));
  return b;
}

TEST(IconDecoder, ReadsRowsBottomUpHighNibbleFirstAndTheMaskMsbFirst) {
  // A stored height of 4 counts colour and mask together, so the decoded image has 2 rows. The
  // second stored row becomes row 0.
  const std::vector<unsigned char> bytes = small_icon(4, 4, 4);
  const auto icon = decode_icon_image(bytes.data(), bytes.size());
  ASSERT_TRUE(icon);
  ASSERT_EQ(icon->width, 8);
  ASSERT_EQ(icon->height, 2);
  const uint8_t red[] = {255, 0, 0}, green[] = {0, 255, 0}, blue[] = {0, 0, 255},
                white[] = {255, 255, 255};
  const uint8_t* colours[] = {red, green, blue, white};
  const int top[] = {1, 3, 3, 3, 3, 3, 3, 3};
  const int bottom[] = {0, 1, 2, 3, 3, 2, 1, 0};
  for (int x = 0; x < 8; ++x) {
    const uint8_t* t = pixel(*icon, x, 0);
    const uint8_t* b = pixel(*icon, x, 1);
    EXPECT_EQ(0, std::memcmp(t, colours[top[x]], 3)) << "top " << x;
    EXPECT_EQ(0, std::memcmp(b, colours[bottom[x]], 3)) << "bottom " << x;
    EXPECT_EQ(t[3], x == 7 ? 0 : 255) << "top alpha " << x;
    EXPECT_EQ(b[3], x == 0 ? 0 : 255) << "bottom alpha " << x;
  }
}

TEST(IconDecoder, RefusesWhatIsNoIconImage) {
  const std::vector<unsigned char> good = small_icon(4, 4, 4);
  ASSERT_TRUE(decode_icon_image(good.data(), good.size()));
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  auto with = [&](size_t at, unsigned char v) {
    std::vector<unsigned char> b = good;
    b[at] = v;
    return b;
  };
  // Each case breaks one rule of the good image. Setting byte 1 to 0x10 makes the header size 40 +
  // 4096, beyond the bytes. Setting byte 32 to 17 asks for more palette entries than 4 bits can
  // address. Setting byte 4 to 0 makes the width 0.
  const Case cases[] = {
      {"one byte short", std::vector<unsigned char>(good.begin(), good.end() - 1)},
      {"header only", std::vector<unsigned char>(good.begin(), good.begin() + 40)},
      {"too short for a header", std::vector<unsigned char>(good.begin(), good.begin() + 39)},
      {"24 bits per pixel", with(14, 24)},
      {"odd height", small_icon(4, 3, 4)},
      {"zero height", small_icon(4, 0, 4)},
      {"compressed", with(16, 2)},
      {"two planes", with(12, 2)},
      {"header size below 40", with(0, 12)},
      {"header larger than the bytes", with(1, 0x10)},
      {"more colours than the bits allow", with(32, 17)},
      {"zero width", with(4, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(decode_icon_image(c.bytes.data(), c.bytes.size())) << c.what;
  }
  EXPECT_FALSE(decode_icon_image(nullptr, 744));
}

TEST(IconGroupReader, RefusesWhatIsNoIconGroup) {
  const AssetBytes group = find_asset(asset_icon_group, AssetKind::icon_group);
  std::vector<unsigned char> b(group.data, group.data + group.size);
  // Nineteen bytes hold the 6-byte header but cut the 14-byte entry one byte short. Five bytes do
  // not hold the header at all.
  EXPECT_FALSE(read_icon_group(b.data(), 19));  // the entry cut short
  EXPECT_FALSE(read_icon_group(b.data(), 5));
  EXPECT_FALSE(read_icon_group(nullptr, 20));
  b[2] = 2;  // a cursor group
  EXPECT_FALSE(read_icon_group(b.data(), b.size()));
  b[2] = 1;
  // With a count of zero, the 14 entry bytes that remain are left unread and the group is accepted
  // as empty.
  b[4] = 0;  // no images: a valid, empty directory
  const auto empty = read_icon_group(b.data(), b.size());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

}  // namespace
