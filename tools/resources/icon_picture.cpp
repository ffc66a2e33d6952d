#include "tools/resources/icon_picture.h"

#include <string_view>

#include "tools/resources/byte_writer.h"

namespace {

// Letters six pixels high; each row is drawn twice, so they stand twelve rows
// tall: narrow, like the logo lettering of the credits.
struct Glyph {
  std::array<std::string_view, 6> rows;
  int width() const { return static_cast<int>(rows[0].size()); }
};

constexpr Glyph glyph_m{{"####.", "#.#.#", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}};
constexpr Glyph glyph_o{{".#.", "#.#", "#.#", "#.#", "#.#", ".#."}};
constexpr Glyph glyph_r{{"#.#", "##.", "#..", "#..", "#..", "#.."}};
constexpr Glyph glyph_v{{"#.#", "#.#", "#.#", "#.#", "#.#", ".#."}};
constexpr Glyph glyph_a{{"##.", "..#", ".##", "#.#", "#.#", ".##"}};
constexpr Glyph glyph_n{{"##.", "#.#", "#.#", "#.#", "#.#", "#.#"}};
constexpr Glyph glyph_e{{".#.", "#.#", "###", "#..", "#..", ".##"}};

constexpr int letters_top = 18;  // the shading ends on row 30
constexpr int letters_left = 1;  // the letters end on column 29
constexpr int letter_gap = 1;

// The standard 16-colour table in its order; only black and dark blue are used.
constexpr std::array<std::array<uint8_t, 3>, 16> palette{{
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
constexpr uint8_t black_index = 0;
constexpr uint8_t dark_blue_index = 4;

}  // namespace

IconPicture draw_icon_picture() {
  IconPicture picture{};
  const Glyph* word[] = {&glyph_m, &glyph_o, &glyph_r, &glyph_v, &glyph_a, &glyph_n, &glyph_e};
  // Shading first, one pixel below every letter pixel; the letters cover it
  // where they continue, so it shows under each stroke's lower edge. (A shadow
  // to the right as well would fill the one-pixel gaps and counters.)
  for (int pass = 0; pass < 2; ++pass) {
    const int drop = pass == 0 ? 1 : 0;
    const IconInk ink = pass == 0 ? IconInk::shade : IconInk::letter;
    int left = letters_left;
    for (const Glyph* glyph : word) {
      for (int gy = 0; gy < 12; ++gy) {
        for (int gx = 0; gx < glyph->width(); ++gx) {
          if (glyph->rows[gy / 2][gx] != '#') continue;
          picture[letters_top + gy + drop][left + gx] = ink;
        }
      }
      left += glyph->width() + letter_gap;
    }
  }
  return picture;
}

std::vector<uint8_t> icon_image_bytes(const IconPicture& picture) {
  constexpr uint32_t color_row_bytes = icon_size / 2;
  constexpr uint32_t mask_row_bytes = icon_size / 8;
  ByteWriter out;
  // Bitmap information header; the height counts colour rows and mask rows.
  out.u32(40);
  out.i32(icon_size);
  out.i32(icon_size * 2);
  out.u16(1);  // planes
  out.u16(4);  // bits per pixel
  out.u32(0);  // no compression
  out.u32((color_row_bytes + mask_row_bytes) * icon_size);
  out.i32(0);
  out.i32(0);
  out.u32(0);  // colours used: all 16
  out.u32(0);  // colours important: all
  for (const auto& rgb : palette) {
    out.u8(rgb[2]);
    out.u8(rgb[1]);
    out.u8(rgb[0]);
    out.u8(0);
  }
  // Colour rows, bottom first, two pixels a byte, the left one in the high half.
  // Transparent pixels are black, so the mask alone decides what shows.
  for (int y = icon_size - 1; y >= 0; --y) {
    for (int x = 0; x < icon_size; x += 2) {
      auto index = [&](int px) {
        return picture[y][px] == IconInk::letter ? dark_blue_index : black_index;
      };
      out.u8(static_cast<uint8_t>(index(x) << 4 | index(x + 1)));
    }
  }
  // Mask rows, bottom first: a set bit lets the background through.
  for (int y = icon_size - 1; y >= 0; --y) {
    for (int x = 0; x < icon_size; x += 8) {
      uint8_t bits = 0;
      for (int b = 0; b < 8; ++b) {
        if (picture[y][x + b] == IconInk::clear) bits |= static_cast<uint8_t>(0x80 >> b);
      }
      out.u8(bits);
    }
  }
  return out.bytes();
}

std::vector<uint8_t> icon_group_bytes(uint32_t image_bytes) {
  ByteWriter out;
  out.u16(0);  // reserved
  out.u16(1);  // icons
  out.u16(1);  // one image
  out.u8(icon_size);
  out.u8(icon_size);
  out.u8(16);  // colours
  out.u8(0);
  out.u16(1);  // planes
  out.u16(4);  // bits per pixel
  out.u32(image_bytes);
  out.u16(1);  // the image's resource id
  return out.bytes();
}
