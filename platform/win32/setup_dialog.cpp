// The setup dialog on Windows: the system's dialog manager builds it from the
// embedded template bytes; the program's handler answers its messages through
// the SetupDialogWindow view below.
#include <windows.h>

#include "assets/asset_lookup.h"
#include "platform/win32/win32_platform.h"

namespace {

class Win32SetupDialog final : public SetupDialogWindow {
 public:
  explicit Win32SetupDialog(const SetupDialogDesc& desc) : desc_(desc) {}

  HWND window() const { return dialog_; }
  void attach(HWND dialog) { dialog_ = dialog; }
  bool handle(DialogMessage message, int32_t control_id) {
    if (take_waiting(message, control_id)) return true;
    return desc_.handler(*this, message, control_id, desc_.user);
  }
  int quit_code() const { return quit_code_; }

  void focus_dialog() override { SetFocus(dialog_); }
  void add_device(const char* name) override {
    SendDlgItemMessageA(dialog_, control_sound_device, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(name));
  }
  void select_device(int index) override {
    SendDlgItemMessageA(dialog_, control_sound_device, CB_SETCURSEL, index, 0);
  }
  int selected_device() const override {
    // CB_ERR (-1) when nothing is selected.
    return static_cast<int>(SendDlgItemMessageA(dialog_, control_sound_device, CB_GETCURSEL, 0, 0));
  }
  void set_checked(int32_t id, bool checked) override {
    CheckDlgButton(dialog_, id, checked ? BST_CHECKED : BST_UNCHECKED);
  }
  bool is_checked(int32_t id) const override {
    return IsDlgButtonChecked(dialog_, id) == BST_CHECKED;
  }
  void show_message(const char* text, const char* caption) override {
    platform_message_box(text, caption, this);
  }
  void end_dialog() override {
    // A modeless dialog ends by being destroyed.
    if (dialog_ != nullptr && IsWindow(dialog_)) DestroyWindow(dialog_);
  }
  bool cancel_pressed_meanwhile() override {
    // The clicks of that time wait in the thread's queue: dispatched as the
    // dialog's own loop does, they reach the buttons, whose commands come back
    // to dialog_procedure, which only notes a Cancel while this runs.
    taking_waiting_input_ = true;
    cancel_waited_ = false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {  // for the program's own loop
        PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    taking_waiting_input_ = false;
    return cancel_waited_;
  }
  // While cancel_pressed_meanwhile takes the waiting input: notes a Cancel or
  // a close and drops any other command. False outside it.
  bool take_waiting(DialogMessage message, int32_t control_id) {
    if (!taking_waiting_input_) return false;
    if (message == DialogMessage::close || control_id == control_cancel) cancel_waited_ = true;
    return true;
  }
  void post_quit(int code) override {
    quit_code_ = code;
    PostQuitMessage(code);
  }

 private:
  const SetupDialogDesc& desc_;
  HWND dialog_ = nullptr;
  int quit_code_ = 0;
  bool taking_waiting_input_ = false;
  bool cancel_waited_ = false;
};

INT_PTR CALLBACK dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    // Still inside CreateDialogIndirectParamW: the list is filled before the
    // dialog is shown.
    auto* window = reinterpret_cast<Win32SetupDialog*>(lparam);
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    window->attach(dialog);
    return window->handle(DialogMessage::init_dialog, 0);
  }
  auto* window = reinterpret_cast<Win32SetupDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (window == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      // Only the buttons speak: the combo box's and the radio buttons'
      // notifications change nothing until MORVANE is pressed.
      if (HIWORD(wparam) != BN_CLICKED) return FALSE;
      return window->handle(DialogMessage::command, LOWORD(wparam));
    case WM_CLOSE:
      window->handle(DialogMessage::close, 0);
      // Answered here whatever the handler says: the dialog manager would turn
      // an unanswered close into a second Cancel.
      return TRUE;
    case WM_NCDESTROY:
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      window->attach(nullptr);
      return FALSE;
  }
  return FALSE;
}

void centre_on_desktop(HWND dialog) {
  RECT desktop;
  RECT box;
  GetWindowRect(GetDesktopWindow(), &desktop);
  GetWindowRect(dialog, &box);
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  const int x = ((desktop.right - desktop.left) - width) / 2;
  const int y = ((desktop.bottom - desktop.top) - height) / 2;
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

HWND dialog_window_of(SetupDialogWindow* dialog) {
  auto* win32 = dynamic_cast<Win32SetupDialog*>(dialog);
  return win32 != nullptr ? win32->window() : nullptr;
}

int platform_run_setup_dialog(const SetupDialogDesc& desc) {
  const AssetBytes bytes = find_asset(desc.template_asset, AssetKind::dialog);
  if (bytes.data == nullptr) platform_fatal("the setup dialog's template is missing");
  Win32SetupDialog window(desc);
  // The template's bytes are used in place: they are DWORD-aligned in the image.
  HWND dialog = CreateDialogIndirectParamW(
      program_instance(), reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data), GetDesktopWindow(),
      dialog_procedure, reinterpret_cast<LPARAM>(&window));
  if (dialog == nullptr) platform_fatal("the system refused the setup dialog's template");
  centre_on_desktop(dialog);
  // The class icon: the title bar and the task switcher show it.
  if (HICON icon = load_group_icon(desc.icon_asset, 32); icon != nullptr) {
    SetClassLongPtrW(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
  }
  ShowWindow(dialog, SW_SHOW);

  // No IsDialogMessage: Tab, Enter and Esc carry no dialog meaning.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return static_cast<int>(message.wParam);
}
