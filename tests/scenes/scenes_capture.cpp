// Writes frames of every showing of the timeline as PNG files for looking at:
// five moments of each showing, named after the scene. The show is drawn
// frame by frame at about 60 frames a second from the start, so scenes whose
// motion is counted in frames look as they do in the show. Not a test.
//
//   scenes_capture [folder] [scene name]   (default /tmp/scenes, every scene)
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/offscreen/offscreen_host.h"
#include "runtime/demo_state.h"
#include "show/scene_table.h"
#include "show/timeline.h"

namespace {

constexpr uint32_t frame_ms = 16;
constexpr uint32_t last_showing_ms = 40000;  // the closing showing never ends

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp/scenes";
  const int32_t only = argc > 2 ? scene_by_name(argv[2]) : -1;
  if (argc > 2 && only < 0) {
    std::fprintf(stderr, "scenes_capture: no scene called '%s'\n", argv[2]);
    return 2;
  }
  mkdir(folder.c_str(), 0755);
  if (!offscreen_open(800, 600)) {
    std::fprintf(stderr, "no offscreen context\n");
    return 1;
  }
  // A showing is a fade-in row and what follows it up to the next fade-in.
  for (int row = 0; row < timeline_rows; row += 3) {
    const SceneId scene = timeline[row].scene;
    if (only >= 0 && scene != only) continue;
    const uint32_t start = timeline[row].start_ms;
    const uint32_t end = timeline_row_end(std::min(row + 2, timeline_rows - 1), last_showing_ms);
    demo.current_scene = -1;  // as though the show had just switched to it
    int written = 0;
    for (uint32_t ms = start; ms < end; ms += frame_ms) {
      offscreen_render_at(ms);
      // Five moments: just after the start, a quarter, half and three quarters
      // in, and just before the end.
      const uint32_t due =
          start + (end - start - 2 * frame_ms) * static_cast<uint32_t>(written) / 4 + frame_ms;
      if (written > 4 || ms < due) continue;
      const std::string path = folder + "/" + scene_name(scene) + "_" + std::to_string(ms) + ".png";
      if (!offscreen_write_png(path.c_str())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
      std::printf("%s\n", path.c_str());
      ++written;
    }
  }
  offscreen_close();
  return 0;
}
