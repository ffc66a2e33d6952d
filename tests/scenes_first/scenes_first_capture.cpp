// Writes frames of scenes 5, 2, 7 and 1 along the show's own timeline, at
// several moments of each showing, as PNG files: scenes_first_capture [folder].
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/offscreen/offscreen_host.h"

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp/scenes_first";
  mkdir(folder.c_str(), 0755);
  if (!offscreen_open(800, 600)) {
    std::fprintf(stderr, "no offscreen context\n");
    return 1;
  }
  // Frames are drawn in clock order and each showing's first frame is among
  // them, so every scene activates where the show activates it.
  const uint32_t moments[] = {
      0,     1000,  2000,  3500,  4500,  6000,  8000,  10000, 12500, 13900,   // scene 5
      14000, 14100, 15000, 16500, 18500, 20500, 21500, 23500, 25400,          // scene 2
      25500, 25600, 28000, 32000, 40000, 45000,                               // scene 7
      49700, 49750, 52000, 55000, 58000,                                      // scene 1
      59400, 59450, 62000, 66000,                                             // scene 7 again
      70200, 70300, 75000, 80000, 85000,                                      // scene 1 again
  };
  for (const uint32_t ms : moments) {
    offscreen_render_at(ms);
    char name[64];
    std::snprintf(name, sizeof name, "/show_%06u.png", ms);
    if (!offscreen_write_png((folder + name).c_str())) return 1;
  }
  offscreen_close();
  return 0;
}
