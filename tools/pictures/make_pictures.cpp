// Draws the show's six pictures and writes them as raw RGB files named by asset id
// (131.rgb, 139.rgb, 141.rgb, 151.rgb, 154.rgb, 158.rgb) into the given folder.
//
//   make_pictures <folder> [--png <folder>]
//
// With --png the same pictures are also written as PNG files for looking at.
#include <cstdio>
#include <exception>
#include <string>

#include "platform/offscreen/png_file.h"
#include "tools/pictures/pictures.h"

namespace {

bool write_raw(const std::string& path, const RgbBytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

int usage() {
  std::fprintf(stderr, "usage: make_pictures <folder> [--png <folder>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) return usage();
  const std::string out_dir = argv[1];
  std::string png_dir;
  if (argc == 4) {
    if (std::string(argv[2]) != "--png") return usage();
    png_dir = argv[3];
  }

  std::vector<RgbBytes> pictures;
  try {
    pictures = draw_all_pictures();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_pictures: %s\n", e.what());
    return 1;
  }

  for (size_t i = 0; i < pictures.size(); ++i) {
    const PictureEntry& entry = picture_entries[i];
    const std::string name = std::to_string(entry.id);
    const std::string raw_path = out_dir + "/" + name + ".rgb";
    if (!write_raw(raw_path, pictures[i])) {
      std::fprintf(stderr, "make_pictures: cannot write %s\n", raw_path.c_str());
      return 1;
    }
    if (!png_dir.empty()) {
      const std::string png_path = png_dir + "/" + name + ".png";
      if (!write_png(png_path.c_str(), pictures[i].data(), entry.width, entry.height, 3, false)) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", png_path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
