// Looks at the windows of another program from inside the same wine session,
// as the window system itself sees them, and prints one line per fact:
//   win_probe controls TITLE   the dialog's client area, then each child in
//                              creation order: id, class, text, style, its
//                              rectangle in the dialog's client coordinates and
//                              its centre on the screen
//   win_probe client TITLE     the client area's size and screen origin, then
//                              the whole window's size and screen origin
//   win_probe text TITLE       the texts of the window's static children
//   win_probe gone TITLE       waits until no window has that title (exit 3
//                              when one is still there after 10 s)
//   win_probe clock            the platform's millisecond clock across a
//                              500 ms sleep, and across a 100 ms busy wait
//                              with the least and most precise time that
//                              can have passed between its readings
//   win_probe template         the controls as the embedded template (102)
//                              places them, in dialog units
// Exit code 2 when no top-level window has that title.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "assets/asset_lookup.h"
#include "assets/dialog_template.h"
#include "platform/platform.h"

namespace {

HWND find_window(const char* title) {
  // The title may belong to a window that is still coming up: ask for a while.
  for (int i = 0; i < 100; ++i) {
    if (HWND window = FindWindowA(nullptr, title); window != nullptr) return window;
    Sleep(50);
  }
  return nullptr;
}

void text_of(HWND window, char* text, int size) {
  DWORD_PTR length = 0;
  text[0] = '\0';
  SendMessageTimeoutA(window, WM_GETTEXT, size, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      2000, &length);
}

bool print_client(HWND window) {
  RECT client{};
  if (!GetClientRect(window, &client)) return false;
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  RECT outer{};
  GetWindowRect(window, &outer);
  std::printf("client\t%ld\t%ld\t%ld\t%ld\t%d\t%ld\t%ld\t%ld\t%ld\n", client.right, client.bottom,
              origin.x, origin.y, IsWindowVisible(window) ? 1 : 0, outer.right - outer.left,
              outer.bottom - outer.top, outer.left, outer.top);
  return true;
}

bool wait_until_gone(const char* title) {
  for (int i = 0; i < 200; ++i) {
    HWND window = FindWindowA(nullptr, title);
    if (window == nullptr || !IsWindowVisible(window)) return true;
    Sleep(50);
  }
  return false;
}

BOOL CALLBACK print_control(HWND control, LPARAM dialog_param) {
  HWND dialog = reinterpret_cast<HWND>(dialog_param);
  if (GetParent(control) != dialog) return TRUE;  // the combo box's own edit field
  char class_name[64];
  char text[256];
  GetClassNameA(control, class_name, sizeof(class_name));
  text_of(control, text, sizeof(text));
  RECT box;
  GetWindowRect(control, &box);
  const POINT centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&box), 2);
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  long state = 0;
  if (std::strcmp(class_name, "Button") == 0) {
    state = static_cast<long>(SendMessageA(control, BM_GETCHECK, 0, 0));
  } else if (std::strcmp(class_name, "ComboBox") == 0) {
    state = static_cast<long>(SendMessageA(control, CB_GETCURSEL, 0, 0));
  }
  std::printf("control\t%d\t%s\t%s\t%08lx\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\n",
              GetDlgCtrlID(control), class_name, text, static_cast<unsigned long>(style), box.left,
              box.top, box.right - box.left, box.bottom - box.top, centre.x, centre.y, state);
  return TRUE;
}

BOOL CALLBACK print_static_text(HWND control, LPARAM) {
  char class_name[64];
  char text[256];
  GetClassNameA(control, class_name, sizeof(class_name));
  if (std::strcmp(class_name, "Static") != 0) return TRUE;
  text_of(control, text, sizeof(text));
  if (text[0] != '\0') std::printf("text\t%s\n", text);
  return TRUE;
}

int print_template() {
  const AssetBytes bytes = find_asset(asset_setup_dialog, AssetKind::dialog);
  const auto dialog = read_dialog_template(bytes.data, bytes.size);
  if (!dialog) return 1;
  std::printf("dialog\t%s\t%d\t%d\t%s\t%u\n", dialog->caption.c_str(), dialog->cx, dialog->cy,
              dialog->typeface.c_str(), dialog->point_size);
  for (const DialogControl& c : dialog->controls) {
    std::printf("template\t%d\t%d\t%d\t%d\t%d\t%s\n", c.id, c.x, c.y, c.cx, c.cy,
                c.text.name.c_str());
  }
  return 0;
}

int print_clock() {
  const uint32_t before = platform_clock_ms();
  Sleep(500);
  const uint32_t slept = platform_clock_ms() - before;
  // Against the system's precise time of day, without sleeping: each clock
  // reading is bracketed by two precise ones, so that being descheduled
  // between readings widens the bracket instead of failing the comparison.
  const auto precise_ms = [] {
    FILETIME t;
    GetSystemTimePreciseAsFileTime(&t);
    return ((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
  };
  const double start_before = precise_ms();
  const uint32_t start = platform_clock_ms();
  const double start_after = precise_ms();
  while (precise_ms() - start_after < 100.0) {}
  const double end_before = precise_ms();
  const uint32_t end = platform_clock_ms();
  const double end_after = precise_ms();
  std::printf("clock\t%u\t%u\t%.3f\t%.3f\n", slept, end - start, end_before - start_after,
              end_after - start_before);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "template") == 0) return print_template();
  if (argc == 2 && std::strcmp(argv[1], "clock") == 0) return print_clock();
  if (argc != 3) {
    std::fputs("usage: win_probe controls|client|text|gone TITLE, or win_probe template|clock\n",
               stderr);
    return 1;
  }
  if (std::strcmp(argv[1], "gone") == 0) return wait_until_gone(argv[2]) ? 0 : 3;
  HWND window = find_window(argv[2]);
  if (window == nullptr) return 2;
  char caption[256];
  text_of(window, caption, sizeof(caption));
  std::printf("window\t%s\n", caption);
  if (!print_client(window)) return 2;
  if (std::strcmp(argv[1], "controls") == 0) {
    EnumChildWindows(window, print_control, reinterpret_cast<LPARAM>(window));
  } else if (std::strcmp(argv[1], "text") == 0) {
    EnumChildWindows(window, print_static_text, 0);
  }
  std::fflush(stdout);
  return 0;
}
