#pragma once
// Read-only views of the embedded raw RGB pictures and the measures the tests take.
#include <cstdint>
#include <vector>

#include "assets/asset_lookup.h"

struct Rgb {
  uint8_t r, g, b;
  bool black() const { return r == 0 && g == 0 && b == 0; }
  bool grey() const { return r == g && g == b; }
};

struct PictureView {
  const uint8_t* data = nullptr;
  int width = 0;
  int height = 0;

  Rgb at(int x, int y) const {
    const uint8_t* p = data + (static_cast<size_t>(y) * width + x) * 3;
    return {p[0], p[1], p[2]};
  }
  bool row_black(int y) const {
    for (int x = 0; x < width; ++x) {
      if (!at(x, y).black()) return false;
    }
    return true;
  }
};

// The embedded picture with this id, at the size the asset table gives it (no data
// when its bytes do not match that size).
inline PictureView embedded_picture(int id) {
  const Picture p = find_picture(id);
  return {p.rgb, p.width, p.height};
}

inline double black_share(const PictureView& p) {
  long black = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) black += p.at(x, y).black();
  }
  return static_cast<double>(black) / (static_cast<double>(p.width) * p.height);
}

// A run of rows that each hold at least one lit pixel, with black rows around it.
struct RowBand {
  int first;
  int last;
  int height() const { return last - first + 1; }
};

inline std::vector<RowBand> text_bands(const PictureView& p, int from_row, int to_row) {
  std::vector<RowBand> bands;
  bool open = false;
  for (int y = from_row; y <= to_row; ++y) {
    const bool lit = !p.row_black(y);
    if (lit && !open) bands.push_back({y, y});
    if (lit) bands.back().last = y;
    open = lit;
  }
  return bands;
}
