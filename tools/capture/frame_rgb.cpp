#include "tools/capture/frame_rgb.h"

#include <cstddef>

void rgb_top_down_from_gl(const uint8_t* rgba_bottom_up, int width, int height, uint8_t* rgb) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = rgba_bottom_up + static_cast<size_t>(height - 1 - y) * width * 4;
    uint8_t* dst = rgb + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x, src += 4, dst += 3) {
      // Alpha is dropped: the clear colours carry alpha below 1, the picture is opaque.
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
    }
  }
}
