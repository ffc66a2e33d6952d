/*
 * Lays out lines of credits on a page plane. letter_line draws text into a roomy scratch plane,
 * and cut_to_ink crops it to the box of inked pixels, keeping the baseline relative to that box
 * along with the face's cap height. stack_lines spaces the strips from their baselines and fills
 * the rows between first_top and last_bottom by sharing out spare rows by each line's stretch. It
 * then draws every strip with place_strip at its aligned left edge.
 */
#include "tools/pictures/credits_layout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

InkStrip cut_to_ink(const Plane& scratch, int baseline, int cap) {
  int x0 = scratch.width, y0 = scratch.height, x1 = -1, y1 = -1;
  for (int y = 0; y < scratch.height; ++y) {
    for (int x = 0; x < scratch.width; ++x) {
      // A pixel counts as ink when its level rounds to a non-zero byte.
      if (level_byte(scratch.at(x, y)) == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  InkStrip strip;
  strip.cap = cap;
  // A strip with no ink keeps an empty plane and sets only cap.
  if (x1 < 0) return strip;
  strip.ink = Plane(x1 - x0 + 1, y1 - y0 + 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) strip.ink.at(x - x0, y - y0) = scratch.at(x, y);
  }
  // The baseline is measured from the crop's top. For example, a baseline at row 112 with ink
  // starting at row 80 becomes 32.
  strip.baseline = baseline - y0;
  return strip;
}

InkStrip letter_line(TextFace& face, const std::string& text, float level) {
  // Letter into a roomy scratch strip first; the ink box is found afterwards.
  const int pad = 64;
  const int width = static_cast<int>(face.advance(text)) + 2 * pad;
  const int height = 160;
  // The baseline sits at row 112 of 160, leaving room above for capitals and below for descenders.
  const int baseline = height * 7 / 10;
  Plane scratch(std::max(width, 1), height);
  face.draw(scratch, text, pad, baseline, level);
  return cut_to_ink(scratch, baseline, static_cast<int>(std::lround(face.cap_height())));
}

void place_strip(Plane& page, const InkStrip& strip, int left, int top) {
  for (int y = 0; y < strip.ink.height; ++y) {
    const int py = top + y;
    if (py < 0 || py >= page.height) continue;
    for (int x = 0; x < strip.ink.width; ++x) {
      const int px = left + x;
      if (px < 0 || px >= page.width) continue;
      // Taking the maximum means overlapping ink shows the brighter of the two values instead of
      // adding them.
      page.at(px, py) = std::max(page.at(px, py), strip.ink.at(x, y));
    }
  }
}

int aligned_left(int page_width, int strip_width, LineAlign align, int margin) {
  switch (align) {
    case LineAlign::left:
      return margin;
    case LineAlign::right:
      return page_width - margin - strip_width;
    case LineAlign::centre:
      break;
  }
  // Integer division puts a centred strip one pixel further left when the leftover width is odd.
  return (page_width - strip_width) / 2;
}

std::vector<int> stack_lines(Plane& page, const std::vector<StackedLine>& lines, int first_top,
                             int last_bottom, int margin) {
  if (lines.empty()) return {};
  // Baselines relative to the first one, before any spare rows are handed out.
  std::vector<int> base(lines.size(), 0);
  int stretch = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    // Each baseline sits the line's gap plus its cap height below the previous baseline.
    base[i] = base[i - 1] + lines[i].gap + lines[i].strip.cap;
    stretch += lines[i].stretch;
  }
  auto ink_top = [&](size_t i) { return base[i] - lines[i].strip.baseline; };
  auto ink_bottom = [&](size_t i) { return ink_top(i) + lines[i].strip.ink.height - 1; };
  for (const StackedLine& line : lines) {
    if (line.strip.ink.width > page.width - 2 * margin) {
      throw std::runtime_error("a credits line is wider than the page");
    }
  }
  // spare is the number of rows the lines must grow by. For example, a span from 100 to 300 with
  // ink covering 150 rows leaves 50.
  const int spare = (last_bottom - first_top) - (ink_bottom(lines.size() - 1) - ink_top(0));
  if (spare < 0) throw std::runtime_error("the credits lines do not fit their rows");
  if (spare > 0 && stretch == 0)
    throw std::runtime_error("the credits lines cannot fill their rows");

  // Hand out the spare rows by running total, so rounding never loses a row.
  int stretch_so_far = 0;
  int given = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    stretch_so_far += lines[i].stretch;
    given = spare * stretch_so_far / std::max(stretch, 1);
    base[i] += given;
  }
  // The shift moves the first line's ink top onto first_top.
  const int shift = first_top - ink_top(0);
  std::vector<int> tops;
  for (size_t i = 0; i < lines.size(); ++i) {
    // At least one empty row must separate the ink of neighbouring lines.
    if (i > 0 && ink_top(i) <= ink_bottom(i - 1) + 1) {
      throw std::runtime_error("two credits lines run into each other");
    }
    const StackedLine& line = lines[i];
    const int top = ink_top(i) + shift;
    tops.push_back(top);
    place_strip(page, line.strip,
                aligned_left(page.width, line.strip.ink.width, line.align, margin), top);
  }
  return tops;
}
