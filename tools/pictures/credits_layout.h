#pragma once
// Setting lines of lettering on a credits page: each line is lettered on its own,
// measured by its ink, and placed by the edges of that ink, so that text bands land
// on exact rows and alignments are exact to the pixel.
#include <string>
#include <vector>

#include "tools/pictures/picture_plane.h"
#include "tools/pictures/text_renderer.h"

enum class LineAlign { left, centre, right };

// A lettered line cut to its ink.
struct InkStrip {
  Plane ink;         // exactly as large as the ink: first and last rows and columns are lit
  int baseline = 0;  // strip row just below the baseline (where the letters stand)
  int cap = 0;       // height of the capitals in rows
};

// Cuts a lettered scratch plane down to its lit pixels (those that store as a non-zero
// byte). `baseline` is the scratch row under the letters; the strip keeps it in its
// own rows. A plane with nothing lit gives an empty strip.
InkStrip cut_to_ink(const Plane& scratch, int baseline, int cap);

// Letters `text` with `face` (already sized) and trims it to its ink. An empty or
// blank text gives a strip of size 0 x 0.
InkStrip letter_line(TextFace& face, const std::string& text, float level);

// Adds a strip to the page with its ink's top-left corner at (left, top); light merges
// by taking the brighter value. Parts falling off the page are dropped.
void place_strip(Plane& page, const InkStrip& strip, int left, int top);

// Column at which a strip of this width starts under the alignment, keeping `margin`
// pixels clear at the aligned side (centred strips ignore the margin).
int aligned_left(int page_width, int strip_width, LineAlign align, int margin);

// One line of a stacked block: its strip, alignment, the rows from the baseline of the
// line above to the top of this line's capitals, and its share of any spare rows.
struct StackedLine {
  InkStrip strip;
  LineAlign align;
  int gap;
  int stretch;
};

// Places the lines one below the other, baseline to baseline, so that the first
// line's ink starts at row `first_top` and the last line's ink ends at row
// `last_bottom` (inclusive): the spare rows go to the gaps in proportion to their
// stretch. Throws std::runtime_error when the lines do not fit, when the rows cannot be
// filled (no stretch) or when two lines' inks would touch (every line keeps at least
// one black row above and below it). Returns the top row of every line's ink.
std::vector<int> stack_lines(Plane& page, const std::vector<StackedLine>& lines, int first_top,
                             int last_bottom, int margin);
