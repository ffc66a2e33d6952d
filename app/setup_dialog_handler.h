#pragma once
// What the setup dialog does with the viewer's actions, apart from any
// window system: the dialog's controls are reached through SetupDialogWindow
// (platform/platform.h), the sound library through MusicInterface, and the
// choices land in the run's SetupRun.
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "show/music_interface.h"

// The viewer's answer: whether the show runs, and at which size.
struct RunChoice {
  bool run_requested = false;  // the viewer confirmed the dialog
  int32_t width = 0;           // of the show, in pixels
  int32_t height = 0;
  bool fullscreen = true;
};

// What the dialog's handler works with and fills in.
struct SetupRun {
  const MusicInterface* music;
  const unsigned char* music_bytes;  // the music asset, in place in the program image
  uint32_t music_size;
  RunChoice choice;  // the handler's answer
};

// The last entry of the device list: the show in silence, on the system clock.
inline constexpr const char* no_sound_device_name = "No sound";

// The text of "snd err": the device (null: the default one) and, on a line
// of its own, the reason.
//   could not open the sound device "Speakers":
//   the device is missing or in use
std::string sound_failure_text(const char* device, const char* reason);

// Handles one message of the setup dialog; returns true when it handled it.
//   init_dialog: fill the device list in the layer's order, then "No sound";
//     select entry 0, check "  800 x 600" and "Fullscreen".
//   command ok: init the music with the selected device (-1 for none, which
//     is the default device; music_no_sound for "No sound"); on failure show
//     "snd err" with sound_failure_text and keep the dialog; otherwise open
//     the music's bytes, take the full-screen flag and the resolution, end the
//     dialog and the loop with run_requested set. A Cancel or close pressed
//     while the init ran (cancel_pressed_meanwhile) ends as Cancel does, with
//     no message and the music stopped if it had started.
//   command cancel, close: end the dialog and the loop without a run.
bool setup_dialog_handler(SetupDialogWindow& dialog, DialogMessage message, int32_t control_id,
                          SetupRun& run);
// The same as the platform calls it: `user` points to the SetupRun.
bool setup_dialog_handler_for_run(SetupDialogWindow& dialog, DialogMessage message,
                                  int32_t control_id, void* user);

struct Resolution {
  int32_t width;
  int32_t height;
  bool operator==(const Resolution&) const = default;
};
// 640 × 480 if 1003 is checked, else 800 × 600 if 1004 is, else 1024 × 768.
Resolution chosen_resolution(bool checked_640x480, bool checked_800x600);
