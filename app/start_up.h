#pragma once
// The program's start-up, in its order: the sound library's version check, the
// music layer's configuration, the music asset, the setup dialog and its
// message loop, then the run when the viewer confirmed.
//
// Exit codes: 0 when the viewer cancels or closes the dialog (and on the quit
// keys, which end the process from inside the run). A wrong sound-library
// version and a music that fails to start end with 1: a failure is not
// reported as success.

// The steps the start-up takes, so that their order can be checked without a
// window system or a sound device.
struct StartUpSteps {
  float (*music_version)();
  void (*music_configure)();
  // A message box with no owner window and one OK button; returns once closed.
  void (*show_message)(const char* text, const char* caption);
  // Shows the setup dialog and runs the message loop until the dialog ends it;
  // returns the loop's quit code.
  int (*run_setup_dialog)();
  // demo.demo_run(): returns only when the music failed to start.
  void (*demo_run)();
};

int run_start_up(const StartUpSteps& steps);

constexpr int exit_failure_code = 1;
