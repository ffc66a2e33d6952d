// The setup dialog on Windows: the system's dialog manager builds it from the
// embedded template bytes; the program's handler logic (app/) answers its
// messages through the SetupDialogWindow view below.
#include <windows.h>

#include <cstdio>

#include "app/start_up.h"
#include "assets/asset_lookup.h"
#include "platform/win32/win32_platform.h"
#include "runtime/demo_state.h"

namespace {

class Win32SetupDialog final : public SetupDialogWindow {
 public:
  explicit Win32SetupDialog(const SetupMusic& music) : music_(music) {}

  const SetupMusic& music() const { return music_; }
  void attach(HWND dialog) { dialog_ = dialog; }

  void focus_dialog() override { SetFocus(dialog_); }
  void add_device(const char* name) override {
    SendDlgItemMessageA(dialog_, setup_control::sound_device, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(name));
  }
  void select_device(int index) override {
    SendDlgItemMessageA(dialog_, setup_control::sound_device, CB_SETCURSEL, index, 0);
  }
  int selected_device() const override {
    // CB_ERR (-1) when nothing is selected.
    return static_cast<int>(SendDlgItemMessageA(dialog_, setup_control::sound_device, CB_GETCURSEL, 0, 0));
  }
  void set_checked(int32_t id, bool checked) override {
    CheckDlgButton(dialog_, id, checked ? BST_CHECKED : BST_UNCHECKED);
  }
  bool is_checked(int32_t id) const override { return IsDlgButtonChecked(dialog_, id) == BST_CHECKED; }
  void show_message(const char* text, const char* caption) override {
    win32_message_box(dialog_, text, caption);
  }
  void end_dialog() override {
    // A modeless dialog ends by being destroyed; the close box may ask twice.
    if (dialog_ != nullptr && IsWindow(dialog_)) DestroyWindow(dialog_);
  }
  void post_quit(int code) override { PostQuitMessage(code); }

 private:
  const SetupMusic& music_;
  HWND dialog_ = nullptr;
};

INT_PTR CALLBACK dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* window = reinterpret_cast<Win32SetupDialog*>(lparam);
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    window->attach(dialog);
    return setup_dialog_handler(*window, DialogMessage::init_dialog, 0, window->music());
  }
  auto* window = reinterpret_cast<Win32SetupDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (window == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      // Buttons say BN_CLICKED (0); the combo box's notifications carry its
      // own id, which the handler leaves alone.
      return setup_dialog_handler(*window, DialogMessage::command, LOWORD(wparam), window->music());
    case WM_CLOSE:
      // Answered here in full: the dialog manager would otherwise turn an
      // unanswered close into a second Cancel.
      setup_dialog_handler(*window, DialogMessage::close, 0, window->music());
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

HWND show_win32_setup_dialog(const SetupMusic& music) {
  // Lives as long as the process: the dialog may be shown once only.
  static Win32SetupDialog window(music);
  const AssetBytes bytes = find_asset(asset_setup_dialog, AssetKind::dialog);
  if (bytes.data == nullptr) return nullptr;
  // The template's bytes are used in place (they are DWORD-aligned in the image).
  HWND dialog = CreateDialogIndirectParamW(program_instance(),
                                           reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data),
                                           GetDesktopWindow(), dialog_procedure,
                                           reinterpret_cast<LPARAM>(&window));
  if (dialog == nullptr) return nullptr;
  centre_on_desktop(dialog);
  // The class icon: the title bar and the task switcher show it.
  if (HICON icon = load_program_icon(32); icon != nullptr) {
    SetClassLongPtrW(dialog, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
  }
  ShowWindow(dialog, SW_SHOW);
  return dialog;
}

int run_message_loop() {
  // No IsDialogMessage: Tab, Enter and Esc carry no dialog meaning.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

int run_win32_setup_dialog() {
  if (show_win32_setup_dialog(music_layer()) == nullptr) {
    // A broken build: nothing to ask the viewer with.
    std::fputs("morvane: the system refused the setup dialog's template\n", stderr);
    demo.run_requested = false;
    return exit_failure_code;
  }
  return run_message_loop();
}
