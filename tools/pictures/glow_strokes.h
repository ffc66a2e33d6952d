#pragma once
// Additive light strokes: lines, dots and four-pointed sparkles with soft profiles.
// Coordinates are in pixels with the pixel (x, y) covering x..x+1, y..y+1; light adds
// to what is already there.
#include "tools/pictures/picture_plane.h"

struct StrokePoint {
  double x;
  double y;
};

// A straight line whose cross-section is a Gaussian of standard deviation `sigma`;
// its level runs from `level_from` at a to `level_to` at b.
void add_line(Plane& p, StrokePoint a, StrokePoint b, double sigma, double level_from,
              double level_to);

// A round Gaussian spot.
void add_spot(Plane& p, StrokePoint c, double sigma, double level);

// A four-pointed sparkle: a small bright core and four thin tapering spikes of length
// `reach`, the first pointing at `angle` radians.
void add_sparkle(Plane& p, StrokePoint c, double reach, double level, double angle);
