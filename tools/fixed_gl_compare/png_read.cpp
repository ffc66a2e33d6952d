/*
 * Uses libpng's simplified API: it reads the header, asks for 8-bit RGB, sizes the vector to the
 * converted image and decodes into it with packed rows, top first.
 */
#include "tools/fixed_gl_compare/png_read.h"

#include <png.h>

#include <cstring>

bool read_png_rgb(const char* path, std::vector<uint8_t>& rgb, int& width, int& height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  // Width and height are set only on success.
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}
