#include "app/setup_dialog_handler.h"

#include <string>

Resolution chosen_resolution(bool checked_640x480, bool checked_800x600) {
  if (checked_640x480) return {640, 480};
  if (checked_800x600) return {800, 600};
  return {1024, 768};
}

std::string sound_failure_text(const char* device, const char* reason) {
  std::string text = device != nullptr
                         ? "could not open the sound device \"" + std::string(device) + "\""
                         : std::string("could not open the default sound device");
  // The reason on a line of its own: the box stays narrow, also at a desktop scale.
  if (reason != nullptr && *reason != '\0') text += std::string(":\n") + reason;
  return text;
}

namespace {

// The list entry "No sound", after the devices; -1 before the dialog is set up.
int no_sound_entry = -1;

bool initialise(SetupDialogWindow& dialog, const MusicInterface& music) {
  dialog.focus_dialog();
  const int count = music.device_count();
  for (int i = 0; i < count; ++i) {
    const char* name = music.device_name(i);
    dialog.add_device(name != nullptr ? name : "");
  }
  dialog.add_device(no_sound_device_name);
  no_sound_entry = count;
  dialog.select_device(0);
  dialog.set_checked(control_res_800x600, true);
  dialog.set_checked(control_fullscreen, true);
  return true;
}

bool cancel(SetupDialogWindow& dialog, RunChoice& choice) {
  choice.run_requested = false;
  dialog.end_dialog();
  dialog.post_quit(0);
  return false;
}

bool confirm(SetupDialogWindow& dialog, SetupRun& run) {
  const MusicInterface& music = *run.music;
  const int selected = dialog.selected_device();
  const int device = selected >= 0 && selected == no_sound_entry ? music_no_sound : selected;
  // The name is taken before init, which may list the devices anew.
  const char* listed = device >= 0 ? music.device_name(device) : nullptr;
  const std::string name = listed != nullptr ? listed : "";
  const bool started = music.init(device);
  // A sound start may wait seconds on a slow sound server; a Cancel pressed
  // meanwhile is what the viewer wants now, whatever the start gave.
  if (dialog.cancel_pressed_meanwhile()) {
    if (started) music.stop();
    return cancel(dialog, run.choice);
  }
  if (!started) {
    const std::string text =
        sound_failure_text(listed != nullptr ? name.c_str() : nullptr, music.failure());
    dialog.show_message(text.c_str(), "snd err");
    run.choice.run_requested = false;
    return false;  // the dialog stays open for another try
  }
  music.open(run.music_bytes, run.music_size);
  run.choice.fullscreen = dialog.is_checked(control_fullscreen);
  const Resolution r = chosen_resolution(dialog.is_checked(control_res_640x480),
                                         dialog.is_checked(control_res_800x600));
  run.choice.width = r.width;
  run.choice.height = r.height;
  run.choice.run_requested = true;
  dialog.end_dialog();
  dialog.post_quit(0);
  return true;
}

}  // namespace

bool setup_dialog_handler(SetupDialogWindow& dialog, DialogMessage message, int32_t control_id,
                          SetupRun& run) {
  switch (message) {
    case DialogMessage::init_dialog:
      return initialise(dialog, *run.music);
    case DialogMessage::command:
      if (control_id == control_ok) return confirm(dialog, run);
      if (control_id == control_cancel) return cancel(dialog, run.choice);
      return false;  // radio buttons, the check box and the list change themselves
    case DialogMessage::close:
      return cancel(dialog, run.choice);
  }
  return false;
}

bool setup_dialog_handler_for_run(SetupDialogWindow& dialog, DialogMessage message,
                                  int32_t control_id, void* user) {
  return setup_dialog_handler(dialog, message, control_id, *static_cast<SetupRun*>(user));
}
