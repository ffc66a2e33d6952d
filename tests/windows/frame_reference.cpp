// The Linux side of the frame comparison: the same frames as frame_dump.exe,
// drawn offscreen, in the same order and with the same file names.
//   frame_reference WIDTH HEIGHT OUT_PREFIX T1 [T2 ...]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/offscreen/offscreen_host.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: frame_reference WIDTH HEIGHT OUT_PREFIX T1 [T2 ...]\n", stderr);
    return 1;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  if (!offscreen_open(width, height)) {
    std::fputs("frame_reference: no offscreen context\n", stderr);
    return 1;
  }
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  for (int i = 4; i < argc; ++i) {
    const uint32_t t = static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10));
    offscreen_render_at(t);
    const std::string path = std::string(argv[3]) + std::to_string(t) + ".rgba";
    const std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return 1;
    const bool written = std::fwrite(offscreen_pixels(), 1, bytes, file) == bytes;
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
      std::fprintf(stderr, "frame_reference: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  offscreen_close();
  return 0;
}
