#pragma once
// The show's pictures, drawn from code. Each drawing returns raw RGB bytes, width x
// height pixels of red, green, blue, the first row first; the first row is the row at
// texture coordinate t = 0 when the picture becomes a texture.
#include <cstdint>
#include <string>
#include <vector>

using RgbBytes = std::vector<uint8_t>;

RgbBytes draw_flower();      // 131: 128 x 128, a pale flower of glowing outlines
RgbBytes draw_star_burst();  // 139: 128 x 128, a white star with sparkles and rays
RgbBytes draw_chrome();      // 141: 128 x 128, liquid chrome that repeats
RgbBytes draw_veins();       // 151: 256 x 256, blue electric veins that repeat

// 154 and 158: the two credits pages, 256 wide x 1024 tall each, one text column.
struct CreditsPages {
  RgbBytes top;
  RgbBytes bottom;
};
// Throws std::runtime_error when a font cannot be loaded or the lettering does not fit.
CreditsPages draw_credits_pages();

// The font files the credits are lettered with, found when the build was configured.
extern const char* const credits_text_font_file;
extern const char* const credits_logo_font_file;

// Every picture the show embeds, by asset id, in the order they are drawn. Their
// sizes are the asset table's (assets/CMakeLists.txt), handed to make_pictures.
extern const int picture_ids[6];

// Draws all six pictures, in the order of picture_ids.
std::vector<RgbBytes> draw_all_pictures();
