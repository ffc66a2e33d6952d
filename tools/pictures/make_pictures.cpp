// Draws the show's six pictures and writes them as raw RGB files named by asset id
// (131.rgb, 139.rgb, 141.rgb, 151.rgb, 154.rgb, 158.rgb) into the given folder.
//
//   make_pictures <folder> <id>:<width>x<height>... [--png <folder>]
//
// Each picture's size comes from the command line, that is from the asset
// table (assets/CMakeLists.txt), which says it once: a drawing whose bytes are
// not width x height x 3 is refused, and nothing more is written. With --png
// the same pictures are also written as PNG files for looking at.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "platform/offscreen/png_file.h"
#include "tools/pictures/pictures.h"

namespace {

struct PictureSize {
  int id = 0;
  int width = 0;
  int height = 0;
};

bool write_raw(const std::string& path, const RgbBytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool parse_size(const char* text, PictureSize& size) {
  int used = 0;
  return std::sscanf(text, "%d:%dx%d%n", &size.id, &size.width, &size.height, &used) == 3 &&
         text[used] == '\0' && size.width > 0 && size.height > 0;
}

int usage() {
  std::fprintf(stderr, "usage: make_pictures <folder> <id>:<width>x<height>... [--png <folder>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string out_dir = argv[1];
  std::string png_dir;
  PictureSize sizes[std::size(picture_ids)];
  size_t size_count = 0;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      png_dir = argv[++i];
    } else if (size_count < std::size(sizes) && parse_size(argv[i], sizes[size_count])) {
      ++size_count;
    } else {
      return usage();
    }
  }

  std::vector<RgbBytes> pictures;
  try {
    pictures = draw_all_pictures();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_pictures: %s\n", e.what());
    return 1;
  }

  for (size_t i = 0; i < pictures.size(); ++i) {
    const int id = picture_ids[i];
    const PictureSize* size = nullptr;
    for (size_t k = 0; k < size_count; ++k) {
      if (sizes[k].id == id) size = &sizes[k];
    }
    if (size == nullptr) {
      std::fprintf(stderr, "make_pictures: no size given for picture %d\n", id);
      return 2;
    }
    const size_t expected = static_cast<size_t>(size->width) * size->height * 3;
    if (pictures[i].size() != expected) {
      std::fprintf(stderr,
                   "make_pictures: picture %d is drawn with %zu bytes, but %d x %d raw RGB "
                   "is %zu\n",
                   id, pictures[i].size(), size->width, size->height, expected);
      return 1;
    }
    const std::string name = std::to_string(id);
    const std::string raw_path = out_dir + "/" + name + ".rgb";
    if (!write_raw(raw_path, pictures[i])) {
      std::fprintf(stderr, "make_pictures: cannot write %s\n", raw_path.c_str());
      return 1;
    }
    if (!png_dir.empty()) {
      const std::string png_path = png_dir + "/" + name + ".png";
      if (!write_png(png_path.c_str(), pictures[i].data(), size->width, size->height, 3, false)) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", png_path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
