#pragma once
// Smooth gradient noise that repeats: with a period of p lattice cells, the value at
// x + p equals the value at x (the same for y). Sampled over one period it makes a
// picture whose opposite edges join without a seam.
#include <cstdint>

// Gradient noise at (x, y) in lattice units, about -1..1, repeating every `period` cells.
double tile_noise(double x, double y, int period, uint32_t seed);

// Sum of `octaves` noise layers, each at twice the frequency and `gain` times the
// amplitude of the one before, normalised to about -1..1. The first layer has
// `period` cells over the repeat; u and v run 0..1 over one repeat.
double tile_fbm(double u, double v, int period, int octaves, double gain, uint32_t seed);
