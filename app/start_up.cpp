#include "app/start_up.h"

#include <cstdio>

#include "app/version_check.h"
#include "assets/asset_lookup.h"
#include "runtime/demo_state.h"

int run_start_up(const StartUpSteps& steps) {
  const float version = steps.music_version();
  if (!sound_version_ok(version)) {
    const std::string text = sound_version_message(version);
    steps.show_message(text.c_str(), "wrong fmod dll!");
    return exit_failure_code;
  }
  steps.music_configure();

  const AssetBytes music = find_asset(asset_music);
  demo.music_data = music.data;
  demo.music_size = music.size;

  const int quit_code = steps.run_setup_dialog();
  if (!demo.run_requested) return quit_code;

  steps.demo_run();
  // demo_run comes back only when the music could not be started.
  std::fputs("morvane: the music could not be started\n", stderr);
  return exit_failure_code;
}
