/*
 * Counts, over width * height packed RGB pixels, those whose largest channel difference exceeds
 * the threshold, and keeps the largest difference seen.
 */
#include "tools/fixed_gl_compare/frame_difference.h"

#include <cstdlib>

FrameDifference frame_difference(const uint8_t* a, const uint8_t* b, int width, int height,
                                 int threshold) {
  FrameDifference d{0, static_cast<long>(width) * height, 0};
  for (long i = 0; i < d.total; ++i) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      const int delta = std::abs(a[i * 3 + c] - b[i * 3 + c]);
      if (delta > worst) worst = delta;
    }
    // Strictly greater: a difference of exactly 8 at threshold 8 does not count.
    if (worst > threshold) ++d.differing;
    if (worst > d.largest) d.largest = worst;
  }
  return d;
}
