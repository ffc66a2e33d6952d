// A stereo float signal held in two planes, the unit every voice and bus writes into.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct StereoBuffer {
  std::vector<float> left, right;
  explicit StereoBuffer(size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
  size_t frames() const { return left.size(); }
  // Adds a sample at frame i if it lies inside the buffer (voices may start before 0 or ring past
  // the end).
  void add(int64_t i, float l, float r) {
    if (i < 0 || i >= static_cast<int64_t>(left.size())) return;
    left[static_cast<size_t>(i)] += l;
    right[static_cast<size_t>(i)] += r;
  }
};
