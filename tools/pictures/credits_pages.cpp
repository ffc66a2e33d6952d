// 154 and 158: the closing credits, one column of white lettering on black over two
// pages of 256 x 1024, the first page above the second. The first stored row is the
// top of a page (t = 0 lies at the page's upper edge in the credits scene).
//
// Text: Eurofurence bold, rounded geometric capitals about 14 texels high. Logos: Ferrite Core
// DX Display, larger and slanted, with a chrome shading and a soft glow.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/pictures/credits_layout.h"
#include "tools/pictures/picture_plane.h"
#include "tools/pictures/pictures.h"
#include "tools/pictures/text_renderer.h"

namespace {

constexpr int page_width = 256;
constexpr int page_height = 1024;
constexpr int margin = 10;

// Rows that hold the lettering. The last 110 rows of page 154 stay black, a pause in
// the column before page 158. When the scroll stops for good it shows rows 830 to 1023
// of page 158: the signature line, alone, is what stays on screen.
constexpr int top_first_row = 18;     // page 154: first text row
constexpr int top_last_row = 913;     // page 154: last text row
constexpr int remark_first_row = 34;  // page 158: the closing remark
constexpr int remark_last_row = 130;
constexpr int farewell_first_row = 178;   // page 158: farewell, jokes and slogan,
constexpr int farewell_last_row = 652;    //   ending by row 655
constexpr int signature_first_row = 982;  // page 158: the signature line
constexpr int signature_last_row = 1014;

enum class Style { body, heading, logo, signature };

struct Faces {
  TextFace text{credits_text_font_file};
  TextFace logo{credits_logo_font_file};
};

// Multiplies each row of the ink by k(t), t running from 0 at the strip's top
// row to 1 at its foot.
void shade_rows(InkStrip& s, float (*k_at)(float t)) {
  for (int y = 0; y < s.ink.height; ++y) {
    const float t = s.ink.height > 1 ? static_cast<float>(y) / (s.ink.height - 1) : 0.0f;
    const float k = k_at(t);
    for (int x = 0; x < s.ink.width; ++x) s.ink.at(x, y) *= k;
  }
}

// Body letters shade from white at the top to a soft silver at the foot.
float body_shade(float t) { return 1.0f - 0.16f * t; }

// Chrome for the logos: bright sky above, a dark horizon a little below the middle,
// bright ground rising again to the foot.
float chrome_shade(float t) {
  if (t < 0.56f) return 1.0f - 0.42f * (t / 0.56f) * (t / 0.56f);
  const float u = (t - 0.56f) / 0.44f;
  return 0.5f + 0.45f * std::sqrt(u);
}

// A soft halo around the ink; the strip grows to hold it.
void add_glow(InkStrip& s, float sigma, float gain) {
  const int pad = static_cast<int>(std::ceil(sigma * 3.0f));
  Plane padded(s.ink.width + 2 * pad, s.ink.height + 2 * pad);
  for (int y = 0; y < s.ink.height; ++y) {
    for (int x = 0; x < s.ink.width; ++x) padded.at(x + pad, y + pad) = s.ink.at(x, y);
  }
  const Plane halo = blurred(padded, sigma, PlaneEdge::black);
  // The halo brightens the dark around the letters, hardly the letters themselves.
  for (size_t i = 0; i < padded.v.size(); ++i) {
    padded.v[i] += gain * halo.v[i] * (1.0f - padded.v[i]);
  }
  s = cut_to_ink(padded, s.baseline + pad, s.cap);
}

// How each style is lettered, in the order of Style.
struct Look {
  bool logo_face;
  double cap_height, slant, tracking;
  float brightness;
  float (*shade)(float t);      // by row; nullptr: flat
  float glow_sigma, glow_gain;  // glow_sigma 0: no glow
};
constexpr Look looks[] = {
    {false, 14.0, 0.0, 0.5, 1.0f, body_shade, 0.0f, 0.0f},  // body
    // Small headings: a touch smaller, spaced wide and a little dimmer.
    {false, 13.0, 0.0, 3.5, 0.8f, nullptr, 0.0f, 0.0f},  // heading
    {true, 23.0, 0.24, 0.5, 1.0f, chrome_shade, 1.8f, 0.55f},  // logo
    // The logo lettering, smaller, to fit the signature line.
    {true, 21.0, 0.24, 1.5, 1.0f, chrome_shade, 1.4f, 0.5f},  // signature
};

static_assert(std::size(looks) == static_cast<size_t>(Style::signature) + 1, "one look a style");

InkStrip letter(Faces& faces, Style style, const std::string& text) {
  const Look& look = looks[static_cast<int>(style)];
  TextFace& face = look.logo_face ? faces.logo : faces.text;
  face.set_cap_height(look.cap_height);
  face.set_slant(look.slant);
  face.set_tracking(look.tracking);
  InkStrip s = letter_line(face, text, look.brightness);
  if (look.shade) shade_rows(s, look.shade);
  if (look.glow_sigma > 0.0f) add_glow(s, look.glow_sigma, look.glow_gain);
  return s;
}

struct Line {
  Style style;
  LineAlign align;
  int gap;      // rows from the baseline above to the top of this line's capitals
  int stretch;  // share of the spare rows above the line
  const char* text;
};

constexpr LineAlign L = LineAlign::left;
constexpr LineAlign C = LineAlign::centre;
constexpr LineAlign R = LineAlign::right;

// Page 154, 29 lines: title, logo, credit, code and music, the remark on the picture
// format, greetings.
const Line top_page[] = {
    {Style::body, C, 0, 0, "YOU HAVE WATCHED"},
    {Style::body, C, 10, 0, "THE CLOSING SCENE OF"},
    {Style::logo, C, 18, 5, "MORVANE"},
    {Style::body, C, 18, 5, "A REAL-TIME PIECE"},
    {Style::body, C, 10, 0, "MADE WITH CARE BY"},
    {Style::body, C, 10, 0, "ZELTAK"},
    {Style::heading, L, 20, 6, "CODE"},
    {Style::body, R, 9, 0, "NYXOLD"},
    {Style::body, R, 10, 0, "TERVAIN"},
    {Style::heading, L, 16, 4, "MUSIC"},
    {Style::body, R, 9, 0, "OSKULU"},
    {Style::body, R, 10, 0, "ALSO FENRAKE, ULMOTH"},
    {Style::body, C, 20, 6, "THIS SHOW WAS MADE"},
    {Style::body, C, 10, 0, "FOR A SCREEN OF 4:3."},
    {Style::body, C, 10, 0, "IF YOURS IS WIDER,"},
    {Style::body, C, 10, 0, "KEEP THE BARS ON"},
    {Style::body, C, 10, 0, "THE SIDES: STRETCHED"},
    {Style::body, C, 10, 0, "CUBES ARE SAD CUBES."},
    {Style::heading, L, 20, 6, "GREETINGS"},
    {Style::body, R, 9, 0, "IN NO ORDER"},
    {Style::body, C, 14, 2, "PHOSPHORELL"},
    {Style::body, C, 10, 0, "KELDWAVE"},
    {Style::body, C, 10, 0, "NULL ORCHID"},
    {Style::body, C, 10, 0, "VANTRESS"},
    {Style::body, C, 10, 0, "OBLIQUE FERN"},
    {Style::body, C, 10, 0, "MIRRAKAI"},
    {Style::body, C, 10, 0, "SALT CIRCUIT"},
    {Style::body, C, 10, 0, "GLIMMERHAUS"},
    {Style::body, C, 10, 0, "VELLUMTIDE"},
};

// Page 158: the closing remark.
const Line remark[] = {
    {Style::body, C, 0, 0, "EVERY PICTURE YOU SAW"},
    {Style::body, C, 10, 1, "WAS BUILT FROM ONE"},
    {Style::body, C, 10, 1, "SMALL BEVELLED CUBE,"},
    {Style::body, C, 10, 1, "DRAWN MANY TIMES."},
};

// Page 158: farewell naming the party, four jokes and the slogan.
const Line farewell[] = {
    {Style::body, C, 0, 0, "SEE YOU ALL AT THE"},
    {Style::body, C, 10, 0, "KELPFIRE GATHERING!"},
    {Style::body, C, 40, 1, "NO CUBE WAS HARMED"},
    {Style::body, C, 10, 0, "IN THE MAKING OF THIS."},
    {Style::body, C, 10, 0, "WELL, MAYBE ONE."},
    {Style::body, C, 10, 0, "IT HAD IT COMING."},
    {Style::body, C, 40, 1, "STAY CUBIC!"},
};

template <size_t N>
void stack(Faces& faces, Plane& page, const Line (&lines)[N], int first_row, int last_row) {
  std::vector<StackedLine> stacked;
  for (const Line& line : lines) {
    InkStrip strip = letter(faces, line.style, line.text);
    if (strip.ink.width > page_width - 2 * margin) {
      throw std::runtime_error(std::string("the credits line \"") + line.text + "\" is " +
                               std::to_string(strip.ink.width) +
                               " texels wide, more than the page holds");
    }
    stacked.push_back({std::move(strip), line.align, line.gap, line.stretch});
  }
  stack_lines(page, stacked, first_row, last_row, margin);
}

// The signature across the full width: the group's logo at the left, the year at the
// right on the same baseline, and a fine rule under both that fades at its ends.
void sign(Faces& faces, Plane& page) {
  const InkStrip name = letter(faces, Style::signature, "ZELTAK");
  place_strip(page, name, margin - 2, signature_first_row);

  // The year stands on the logo's baseline.
  const InkStrip year = letter(faces, Style::body, "2026");
  const int baseline_row = signature_first_row + name.baseline;
  place_strip(page, year, page_width - margin - year.ink.width, baseline_row - year.baseline);

  // The rule takes the rows from just under the logo's glow to the line's last row:
  // a fine bright line on the next-to-last row with its glow above and below it,
  // fading toward both ends of the page but reaching them.
  const int rule_first = signature_first_row + name.ink.height;
  const int rule_rows = signature_last_row - rule_first + 1;
  if (rule_rows < 2 || rule_rows > 8) {
    throw std::runtime_error("the signature logo does not fit its line");
  }
  const int core = signature_last_row - 1;
  for (int x = 0; x < page_width; ++x) {
    const float t = (x + 0.5f) / page_width;
    const float fade = std::min(1.0f, 0.12f + std::min(t, 1.0f - t) * 6.0f);
    for (int y = rule_first; y <= signature_last_row; ++y) {
      const float d = static_cast<float>(y - core);
      const float level = 0.72f * std::exp(-d * d / 0.9f) + 0.06f * std::exp(-d * d / 8.0f);
      page.at(x, y) = std::max(page.at(x, y), level * fade * fade);
    }
  }
}

}  // namespace

const char* const credits_text_font_file = MORVANE_TEXT_FONT_FILE;
const char* const credits_logo_font_file = MORVANE_LOGO_FONT_FILE;

CreditsPages draw_credits_pages() {
  Faces faces;
  Plane top(page_width, page_height);
  Plane bottom(page_width, page_height);
  stack(faces, top, top_page, top_first_row, top_last_row);
  stack(faces, bottom, remark, remark_first_row, remark_last_row);
  stack(faces, bottom, farewell, farewell_first_row, farewell_last_row);
  sign(faces, bottom);
  return {grey_rgb(top), grey_rgb(bottom)};
}
