#pragma once
// The program's start-up, in its order: the music layer's version check, the
// music layer's configuration, the music asset, the setup dialog and its
// message loop, then the run when the viewer confirmed.
//
// Exit codes: 0 when the viewer cancels or closes the dialog (and on the quit
// keys, which end the process from inside the run). A wrong music-layer
// version and a music that fails to start end with 1: a failure is not
// reported as success.
#include "app/setup_dialog_handler.h"
#include "show/music_interface.h"

// The steps of the start-up besides the music, so that their order can be
// checked without a window system or a sound device.
struct StartUpSteps {
  // A message box with no owner window and one OK button; returns once closed.
  void (*show_message)(const char* text, const char* caption);
  // Shows the setup dialog over `run` (its music and the music's bytes) and
  // runs the message loop until the dialog ends it, the viewer's answer in
  // run.choice; returns the loop's quit code.
  int (*run_setup_dialog)(SetupRun& run);
  // The run over `music` as `choice` says: returns only when the music
  // failed to start.
  void (*demo_run)(const MusicInterface& music, const RunChoice& choice);
};

// The program's own steps: the platform's message box and dialog, and the run.
const StartUpSteps& program_steps();

int run_start_up(const MusicInterface& music, const StartUpSteps& steps);

constexpr int exit_failure_code = 1;
