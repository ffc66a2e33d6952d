// Morvane: the setup dialog, then the show.
#include "app/music.h"
#include "app/start_up.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (platform_is_warm_up_run(argc, argv)) return platform_run_warm_up();
  return run_start_up(music_layer(), program_steps());
}
