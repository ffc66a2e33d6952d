/*
 * Each TextFace owns one FreeType library and one face. The constructor opens and checks the font,
 * set_cap_height sizes it, and then advance() measures a string and draw() renders it. Both walk
 * the letters the same way, using kerning(), the unhinted linear advance and the tracking, so the
 * width from advance() matches the pen travel of draw(). draw() sets a transform for each glyph
 * and clears it at the end, and the other methods clear it first, so after construction the calls
 * may come in any order.
 */
#include "tools/pictures/text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

void check(FT_Error error, const char* what, const std::string& path) {
  if (error != 0) {
    throw std::runtime_error(std::string(what) + " failed for " + path + " (FreeType error " +
                             std::to_string(error) + ")");
  }
}

}  // namespace

TextFace::TextFace(const std::string& path) {
  // A destructor never runs for a constructor that throws, so each failure path here releases what
  // was already created before it throws.
  check(FT_Init_FreeType(&library_), "FT_Init_FreeType", path);
  if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
    FT_Done_FreeType(library_);
    throw std::runtime_error("cannot load the font " + path);
  }
  // Glyph index 0 means the face has no glyph for that letter; set_cap_height measures the capital
  // H.
  if (FT_Get_Char_Index(face_, 'H') == 0) {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
    throw std::runtime_error("the font " + path + " has no capital letters");
  }
}

TextFace::~TextFace() {
  FT_Done_Face(face_);
  FT_Done_FreeType(library_);
}

void TextFace::set_cap_height(double pixels) {
  cap_height_ = pixels;
  FT_Set_Transform(face_, nullptr, nullptr);
  FT_Load_Char(face_, 'H', FT_LOAD_NO_SCALE);
  FT_BBox box;
  FT_Outline_Get_CBox(&face_->glyph->outline, &box);
  // This is the top of the H outline in font units, clamped to 1 so that it cannot divide by zero.
  // Example: 10 px capitals with 2048 units per em and an H top of 1434 give an em of about 14.28
  // px, which is set as 914 in 26.6 fixed point at 72 dpi, where points equal pixels.
  const double cap_units = static_cast<double>(std::max<FT_Pos>(box.yMax, 1));
  const double em_pixels = pixels * face_->units_per_EM / cap_units;
  FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(std::lround(em_pixels * 64.0)), 72, 72);
}

double TextFace::kerning(unsigned previous, unsigned index) const {
  if (previous == 0 || !FT_HAS_KERNING(face_)) return 0.0;
  FT_Vector kern;
  FT_Get_Kerning(face_, previous, index, FT_KERNING_UNFITTED, &kern);
  return kern.x / 64.0;
}

double TextFace::advance(const std::string& text) {
  FT_Set_Transform(face_, nullptr, nullptr);
  double pen = 0.0;
  FT_UInt previous = 0;
  for (const char ch : text) {
    const FT_UInt index = FT_Get_Char_Index(face_, static_cast<unsigned char>(ch));
    pen += kerning(previous, index);
    FT_Load_Glyph(face_, index, FT_LOAD_NO_HINTING);
    pen += face_->glyph->linearHoriAdvance / 65536.0 + tracking_;
    previous = index;
  }
  // Tracking is added after every letter, so the last one is taken back; it only widens the gaps
  // between letters, and empty text measures 0.
  return pen - (text.empty() ? 0.0 : tracking_);
}

void TextFace::draw(Plane& p, const std::string& text, double x, double baseline, float level) {
  double pen = x;
  FT_UInt previous = 0;
  const int base_row = static_cast<int>(std::floor(baseline));
  const double base_frac = baseline - base_row;
  for (const char ch : text) {
    const FT_UInt index = FT_Get_Char_Index(face_, static_cast<unsigned char>(ch));
    pen += kerning(previous, index);
    // Place the glyph at its exact sub-pixel position through the transform's offset,
    // so spacing stays even instead of snapping letter by letter to whole pixels.
    const int pen_col = static_cast<int>(std::floor(pen));
    // FreeType's y grows upward, and the xy entry of this 16.16 matrix shifts x by slant times
    // height. Example: a pen at 10.3 on baseline 20.25 draws from column 10 and row 20, offset
    // 19/64 px right and 16/64 px down.
    FT_Matrix shear{0x10000, static_cast<FT_Fixed>(std::lround(slant_ * 65536.0)), 0, 0x10000};
    FT_Vector delta{static_cast<FT_Pos>(std::lround((pen - pen_col) * 64.0)),
                    static_cast<FT_Pos>(std::lround(-base_frac * 64.0))};
    FT_Set_Transform(face_, &shear, &delta);
    if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0) {
      const FT_GlyphSlot g = face_->glyph;
      const FT_Bitmap& bm = g->bitmap;
      for (unsigned r = 0; r < bm.rows; ++r) {
        const int y = base_row - g->bitmap_top + static_cast<int>(r);
        if (y < 0 || y >= p.height) continue;
        for (unsigned c = 0; c < bm.width; ++c) {
          const int px = pen_col + g->bitmap_left + static_cast<int>(c);
          if (px < 0 || px >= p.width) continue;
          const float cover = bm.buffer[r * bm.pitch + c] / 255.0f * level;
          float& here = p.at(px, y);
          here = std::max(here, cover);
        }
      }
    }
    // The linear advance is that of the untransformed outline, as advance() uses.
    pen += face_->glyph->linearHoriAdvance / 65536.0 + tracking_;
    previous = index;
  }
  FT_Set_Transform(face_, nullptr, nullptr);
}
