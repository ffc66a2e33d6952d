// Writes frames of scenes 4, 3, 0 and 6 at several moments of their showing as
// PNG files. Scenes whose motion is counted in frames (4 and 3) are drawn frame
// by frame at about 60 frames a second from the showing's start, so they look
// as they would in the show; the others depend on the clock alone.
//
//   scenes_last_capture [folder]    (default /tmp/scenes_last)
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "runtime/demo_state.h"
#include "platform/offscreen/offscreen_host.h"

namespace {

struct Showing {
  const char* name;
  uint32_t start_ms;
  uint32_t end_ms;
  bool frame_counted;
  uint32_t moments[6];  // ms to write, 0 ends the list
};

const Showing showings[] = {
    {"scene4_walking_figure", 85800, 93700, true, {85850, 86500, 89000, 91800, 93600, 0}},
    {"scene3_cube_creatures", 93700, 109600, true, {93750, 94300, 97000, 103000, 109000, 0}},
    {"scene0_plasma_tunnel", 109600, 115000, false, {109700, 110500, 112500, 114500, 0}},
    {"scene3_cube_creatures_again", 115000, 120000, true, {115500, 118000, 0}},
    {"scene0_plasma_tunnel_again", 120000, 125000, false, {121000, 124000, 0}},
    {"scene4_walking_figure_again", 125000, 137000, true, {125500, 129000, 134000, 0}},
    {"scene6_closing_credits", 137000, 175000, false, {137100, 137600, 142000, 155000, 170280, 174000}},
};

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp/scenes_last";
  mkdir(folder.c_str(), 0755);
  if (!offscreen_open(800, 600)) {
    std::fprintf(stderr, "no offscreen context\n");
    return 1;
  }
  for (const Showing& s : showings) {
    demo.current_scene = -1;  // as though the show had just switched to it
    int next = 0;
    offscreen_render_at(s.start_ms);
    for (uint32_t ms = s.start_ms + 16; ms < s.end_ms && next < 6 && s.moments[next] != 0; ms += 16) {
      const bool write = ms >= s.moments[next];
      if (!write && !s.frame_counted) continue;
      offscreen_render_at(write ? s.moments[next] : ms);
      if (!write) continue;
      const std::string path = folder + "/" + s.name + "_" + std::to_string(s.moments[next]) + ".png";
      if (!offscreen_write_png(path.c_str())) std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::printf("%s\n", path.c_str());
      ++next;
    }
  }
  offscreen_close();
  return 0;
}
