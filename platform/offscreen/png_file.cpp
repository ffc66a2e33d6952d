#include "platform/offscreen/png_file.h"

#include <png.h>

#include <cstdio>

bool write_png(const char* path, const uint8_t* pixels, int width, int height, int channels,
               bool bottom_up) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = channels == 4 ? PNG_FORMAT_RGBA : channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  const png_int_32 stride = (bottom_up ? -1 : 1) * width * channels;
  return png_image_write_to_file(&image, path, 0, pixels, stride, nullptr) != 0;
}
