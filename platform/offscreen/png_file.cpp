#include "platform/offscreen/png_file.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

bool write_png(const char* path, const uint8_t* pixels, int width, int height, int channels,
               bool bottom_up) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = channels == 4 ? PNG_FORMAT_RGBA : channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  const png_int_32 stride = (bottom_up ? -1 : 1) * width * channels;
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
