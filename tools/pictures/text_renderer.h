#pragma once
// Lettering over FreeType: one font file, scaled by the height of its capitals, drawn
// as anti-aliased light into a Plane.
#include <string>

#include "tools/pictures/picture_plane.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

class TextFace {
 public:
  // Opens the font file; throws std::runtime_error when it cannot be read.
  explicit TextFace(const std::string& path);
  ~TextFace();
  TextFace(const TextFace&) = delete;
  TextFace& operator=(const TextFace&) = delete;

  // Scales the face so that a capital H is `pixels` tall (fractions allowed).
  void set_cap_height(double pixels);
  double cap_height() const { return cap_height_; }
  // Leans the letters: each point moves right by `shear` times its height above the
  // baseline (0.2 is a brisk italic).
  void set_slant(double shear) { slant_ = shear; }
  // Extra space added after every letter, in pixels.
  void set_tracking(double pixels) { tracking_ = pixels; }

  // Pen advance of the whole text in pixels (kerning and tracking included).
  double advance(const std::string& text);
  // Draws the text with its pen starting at x on the baseline y; coverage times
  // `level` is merged into the plane by taking the brighter of the two.
  void draw(Plane& p, const std::string& text, double x, double baseline, float level);

 private:
  // The pen's shift in pixels between glyph `previous` and glyph `index` (0
  // after no glyph, or where the face has no kerning); the same for measuring
  // and drawing.
  double kerning(unsigned previous, unsigned index) const;

  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
  double cap_height_ = 0.0;
  double slant_ = 0.0;
  double tracking_ = 0.0;
};
