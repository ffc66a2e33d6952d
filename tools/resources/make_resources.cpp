// Writes the program's icon (group 101 with its image 1) and the setup
// dialog's template (102) into the folder given as the only argument:
//   <dir>/101.group  <dir>/101.icon  <dir>/102.dlg
// The output depends on nothing but this code, so every build is the same.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/resources/icon_picture.h"
#include "tools/resources/setup_dialog_template.h"

namespace {

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes, size_t expected) {
  if (bytes.size() != expected) {
    std::fprintf(stderr, "make_resources: %s would be %zu bytes, not %zu\n", path.c_str(),
                 bytes.size(), expected);
    return false;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "make_resources: could not write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_resources <output folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::vector<uint8_t> image = icon_image_bytes(draw_icon_picture());
  const bool ok =
      write_file(dir + "/101.icon", image, 744) &&
      write_file(dir + "/101.group", icon_group_bytes(static_cast<uint32_t>(image.size())), 20) &&
      write_file(dir + "/102.dlg", setup_dialog_template_bytes(), 494);
  return ok ? 0 : 1;
}
