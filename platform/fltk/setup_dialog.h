#pragma once
// The setup dialog on X11: an FLTK window built from the dialog template
// (asset 102) with every control at its place, the template's font and the
// program's icon, driven by the handler that platform_run_setup_dialog gets.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include "assets/dialog_layout.h"
#include "assets/dialog_template.h"
#include "assets/icon_image.h"
#include "platform/fltk/dialog_font.h"
#include "platform/platform.h"

class Fl_Input_Choice;

class SetupDialog final : public SetupDialogWindow {
 public:
  // The message box the dialog's show_message opens (tests record it instead).
  using MessageBoxFn = void (*)(const char* text, const char* caption);

  // Creates the window and its controls and handles the initialisation
  // message, so the device list is filled before the dialog is shown.
  // message_box nullptr: platform_message_box owned by this dialog. `scale`:
  // the desktop's (desktop_scale()); the template is laid out in its dialog
  // units as at 1 and then drawn that much larger, text and icon included.
  SetupDialog(const DialogTemplate& dialog, const IconRgba& icon, SetupDialogHandler handler,
              void* user, MessageBoxFn message_box = nullptr, double scale = 1.0);
  ~SetupDialog() override;
  SetupDialog(const SetupDialog&) = delete;
  SetupDialog& operator=(const SetupDialog&) = delete;

  // Centres the dialog on the desktop, gives it the icon and shows it.
  void show();
  // Runs FLTK's event loop until a handler posts the end of the dialog.
  int run_message_loop();

  bool quit_posted() const { return quit_posted_; }
  Fl_Window& window() { return *window_; }
  // The plan the window is built from: the template's layout at the scale.
  const DialogPlan& plan() const { return plan_; }
  // The template's font and dialog units as at scale 1.
  DialogUnits units() const { return units_; }
  const DialogFont& font() const { return font_; }
  double scale() const { return scale_; }
  // The size the controls' text is drawn at: the font's, at the scale.
  int text_size() const { return text_size_; }
  // The widget made for the template's control `index` (nullptr for a control
  // kind the dialog does not know).
  Fl_Widget* control(size_t index) const { return widgets_[index]; }
  Fl_Widget* control_by_id(int32_t id) const;
  Fl_Input_Choice* device_list() const { return devices_; }
  const std::vector<std::string>& device_names() const { return device_names_; }

  // SetupDialogWindow
  void focus_dialog() override;
  void add_device(const char* name) override;
  void select_device(int index) override;
  int selected_device() const override;
  void set_checked(int32_t id, bool checked) override;
  bool is_checked(int32_t id) const override;
  void show_message(const char* text, const char* caption) override;
  void end_dialog() override;
  bool cancel_pressed_meanwhile() override;
  void post_quit(int code) override;

  // Sends a message to the handler, as the controls and the close box do.
  bool send(DialogMessage message, int32_t control_id);

 private:
  struct Command {
    SetupDialog* dialog;
    int32_t id;
  };
  static void on_control(Fl_Widget* widget, void* data);
  static void on_close(Fl_Widget* widget, void* data);
  static void on_device_picked(Fl_Widget* widget, void* data);
  void build(const DialogPlan& plan);

  SetupDialogHandler handler_;
  void* user_;
  MessageBoxFn message_box_;
  double scale_;
  DialogFont font_;
  int text_size_ = 0;
  DialogUnits units_;
  DialogPlan plan_;
  IconRgba icon_pixels_;
  std::unique_ptr<Fl_RGB_Image> icon_image_;  // at its own size: the window's icon
  std::unique_ptr<Fl_Image> shown_icon_;      // at the scale: the icon control's
  std::unique_ptr<Fl_Window> window_;
  std::vector<Fl_Widget*> widgets_;     // owned by window_
  std::vector<Command> commands_;       // one per control; widgets point into it
  Fl_Input_Choice* devices_ = nullptr;  // owned by window_
  std::vector<std::string> device_names_;
  int picked_device_ = -1;
  bool quit_posted_ = false;
  int quit_code_ = 0;
  // Inside cancel_pressed_meanwhile: presses are taken there, not sent.
  bool taking_waiting_input_ = false;
  bool cancel_waited_ = false;
};

// The first image of an embedded icon group, decoded.
std::optional<IconRgba> load_icon_group(int group_id);

// The setup dialog from the desc's embedded template and icon at the desktop's
// scale, initialised but not shown. Nothing when the embedded resources do not
// read back (a broken build).
std::unique_ptr<SetupDialog> create_setup_dialog(const SetupDialogDesc& desc);
// Creates the dialog, centres it, gives it the icon and shows it.
std::unique_ptr<SetupDialog> show_setup_dialog(const SetupDialogDesc& desc);
