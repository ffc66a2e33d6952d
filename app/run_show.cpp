/*
 * Runs the show inside the platform's display: run_show keeps the music in a file-level pointer
 * because the display's callbacks take no argument, then hands those callbacks in one DisplayDesc.
 * The music's start sets up the show clock, and each tick advances that clock from the music.
 */
#include "app/run_show.h"

#include <GL/gl.h>

#include "app/music.h"
#include "platform/platform.h"
#include "runtime/render_resources.h"
#include "show/frame.h"
#include "show/music_clock.h"
#include "show/scene_table.h"

namespace {

// The music of the running show and the show's clock over it; the display's
// callbacks take no argument.
const MusicInterface* running_music = nullptr;
ShowClock show_clock;

void prepare() {
  build_bevel_cube();
  init_scenes();
}

bool start() {
  // Only MusicStart::failed ends the run here; every other outcome counts as started.
  return start_music_and_clock(show_clock, *running_music, platform_clock_ms, music_start_timeout_ms) !=
         MusicStart::failed;
}

void tick(uint32_t now_ms) { advance_show_clock(show_clock, *running_music, now_ms); }

void stop() { running_music->stop(); }

void release() { glDeleteLists(bevel_cube_list, 1); }

}  // namespace

void run_show(const MusicInterface& music, const RunChoice& choice) {
  running_music = &music;
  const DisplayDesc desc{"MORVANE::ZELTAK", choice.width, choice.height, choice.fullscreen,
                         prepare,           start,        reshape_view,  tick,
                         render_frame,      is_quit_key,  stop,          release};
  platform_run_display(desc);
  running_music = nullptr;
}
