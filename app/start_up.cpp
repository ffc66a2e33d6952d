/*
 * run_start_up checks the music layer's version, configures the layer, finds the embedded music
 * and hands it, with the layer, to the setup dialog. The show runs only when the dialog set
 * run_requested. program_steps binds the platform's message box, its setup dialog and run_show as
 * those steps.
 */
#include "app/start_up.h"

#include <cstdio>

#include "app/run_show.h"
#include "app/setup_dialog_handler.h"
#include "app/version_check.h"
#include "assets/asset_lookup.h"
#include "platform/platform.h"

namespace {

void message_without_owner(const char* text, const char* caption) {
  platform_message_box(text, caption, nullptr);
}

int run_dialog(SetupRun& run) {
  const SetupDialogDesc desc{asset_setup_dialog, asset_icon_group, setup_dialog_handler_for_run,
                             &run};
  return platform_run_setup_dialog(desc);
}

}  // namespace

const StartUpSteps& program_steps() {
  static const StartUpSteps steps{message_without_owner, run_dialog, run_show};
  return steps;
}

int run_start_up(const MusicInterface& music, const StartUpSteps& steps) {
  const float version = music.version();
  // A mismatch returns before configure and before any dialog is shown.
  if (!sound_version_ok(version)) {
    const std::string text = sound_version_message(version);
    steps.show_message(text.c_str(), "wrong fmod dll!");
    return exit_failure_code;
  }
  music.configure();

  const AssetBytes found = find_asset(asset_music);
  SetupRun run{&music, found.data, found.size, RunChoice{}};

  const int quit_code = steps.run_setup_dialog(run);
  // A cancel or close gives back the dialog loop's own quit code, which the handler's post_quit
  // sets to 0.
  if (!run.choice.run_requested) return quit_code;

  steps.demo_run(music, run.choice);
  // The run comes back only when the music could not be started.
  std::fputs("morvane: the music could not be started\n", stderr);
  return exit_failure_code;
}
