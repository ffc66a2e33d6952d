#pragma once
// How far two frames of the same size differ: the share of pixels whose red,
// green or blue differs by more than a threshold (in 1/255 steps).
#include <cstdint>

struct FrameDifference {
  long differing;  // pixels beyond the threshold
  long total;
  int largest;     // the largest channel difference seen
  double percent() const { return total > 0 ? 100.0 * differing / total : 0.0; }
};

// Both pictures RGB, top row first, width * height pixels.
FrameDifference frame_difference(const uint8_t* a, const uint8_t* b, int width, int height,
                                 int threshold);
