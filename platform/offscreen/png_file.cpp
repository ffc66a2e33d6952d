#include "platform/offscreen/png_file.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

png_image image_of(int width, int height, int channels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = channels == 4 ? PNG_FORMAT_RGBA : channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  return image;
}

png_int_32 row_stride(int width, int channels, bool bottom_up) {
  return (bottom_up ? -1 : 1) * width * channels;
}

}  // namespace

bool write_png(const char* path, const uint8_t* pixels, int width, int height, int channels,
               bool bottom_up) {
  png_image image = image_of(width, height, channels);
  const png_int_32 stride = row_stride(width, channels, bottom_up);
  // Our own stream rather than libpng's file writer, which removes whatever
  // path it failed to write (a FIFO, /dev/full) and forgets why it failed.
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;  // errno says why
  errno = 0;
  bool written = png_image_write_to_stdio(&image, file, 0, pixels, stride, nullptr) != 0 &&
                 std::fflush(file) == 0 && std::ferror(file) == 0;
  int error = errno;
  struct stat info {};
  const bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written) return true;
  // Half a picture is no picture; anything but a regular file keeps its place.
  if (regular) unlink(path);
  errno = error != 0 ? error : EIO;  // libpng's own failures leave errno alone
  return false;
}

bool encode_png(std::vector<uint8_t>& png, const uint8_t* pixels, int width, int height,
                int channels, bool bottom_up) {
  png_image image = image_of(width, height, channels);
  const png_int_32 stride = row_stride(width, channels, bottom_up);
  // The first call says how many bytes it takes, the second writes them.
  png_alloc_size_t bytes = 0;
  if (png_image_write_get_memory_size(image, bytes, 0, pixels, stride, nullptr) == 0) return false;
  png.resize(bytes);
  const bool written =
      png_image_write_to_memory(&image, png.data(), &bytes, 0, pixels, stride, nullptr) != 0;
  png.resize(written ? bytes : 0);
  return written;
}
