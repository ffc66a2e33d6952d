#pragma once
// What the setup dialog does with the viewer's actions, apart from any
// window system: the dialog's controls are reached through SetupDialogWindow,
// the sound library through SetupMusic, and the choices land in `demo`.
#include <cstdint>

// Control ids of the setup dialog's template.
namespace setup_control {
constexpr int32_t ok = 1;  // the button "MORVANE"
constexpr int32_t cancel = 2;
constexpr int32_t fullscreen = 1002;
constexpr int32_t sound_device = 1007;
constexpr int32_t res_640x480 = 1003;
constexpr int32_t res_800x600 = 1004;
constexpr int32_t res_1024x768 = 1005;
}  // namespace setup_control

// The dialog as the handler sees it.
class SetupDialogWindow {
 public:
  virtual ~SetupDialogWindow() = default;
  virtual void focus_dialog() = 0;
  // The sound device list of combo box 1007.
  virtual void add_device(const char* name) = 0;
  virtual void select_device(int index) = 0;
  virtual int selected_device() const = 0;  // -1 when nothing is selected
  // Radio buttons and the check box, by control id.
  virtual void set_checked(int32_t id, bool checked) = 0;
  virtual bool is_checked(int32_t id) const = 0;
  // A message box owned by the dialog with one OK button; returns once closed.
  virtual void show_message(const char* text, const char* caption) = 0;
  // Hides the dialog for good.
  virtual void end_dialog() = 0;
  // Ends the message loop that runs the dialog, with the given code.
  virtual void post_quit(int code) = 0;
};

// The music layer's operations that the dialog calls.
struct SetupMusic {
  int (*driver_count)();
  const char* (*driver_name)(int index);
  bool (*init)(int driver);
  void (*open)();
};
// The program's music layer (app/music.h).
const SetupMusic& music_layer();

enum class DialogMessage {
  init_dialog,  // the dialog was created and is not shown yet
  command,      // a control was used; the control's id comes with it
  close,        // the title bar's close box or the window menu's Close
};

// Handles one message of the setup dialog; returns true when it handled it.
//   init_dialog: fill the device list in driver order, select entry 0, check
//     "  800 x 600" and "Fullscreen".
//   command ok: init the sound library with the selected device (-1 for none);
//     on failure show "could not init fmod" / "snd err" and keep the dialog;
//     otherwise open the music, take the full-screen flag and the resolution,
//     end the dialog and the loop with run_requested set.
//   command cancel, close: end the dialog and the loop without a run.
bool setup_dialog_handler(SetupDialogWindow& dialog, DialogMessage message, int32_t control_id,
                          const SetupMusic& music = music_layer());

struct Resolution {
  int32_t width;
  int32_t height;
  bool operator==(const Resolution&) const = default;
};
// 640 × 480 if 1003 is checked, else 800 × 600 if 1004 is, else 1024 × 768.
Resolution chosen_resolution(bool checked_640x480, bool checked_800x600);
