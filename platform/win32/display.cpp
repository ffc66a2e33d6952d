// The show's display on Windows: a Win32 window (or a top-most pop-up in game
// mode) with a WGL context, and its messages and idle-driven frame loop handed
// to the show's host (show/show_host.h), which also letterboxes a full screen
// that kept the desktop's mode.
#include <windows.h>

#include <GL/gl.h>

#include <cstdlib>

#include "platform/framebuffer_calls.h"
#include "platform/win32/win32_platform.h"
#include "show/show_host.h"

namespace {

constexpr wchar_t window_class_name[] = L"MorvaneShow";
constexpr UINT quit_request = WM_APP + 1;  // wparam: the exit code

HWND show_window = nullptr;
HDC show_dc = nullptr;
bool show_started = false;  // the host runs the show: messages go to it
bool cursor_hidden = false;

void hide_cursor() {
  if (!cursor_hidden) ShowCursor(FALSE);
  cursor_hidden = true;
}

// Every way out passes here: the desktop gets its mode and its cursor back.
void restore_screen() {
  restore_display_mode();
  if (cursor_hidden) ShowCursor(TRUE);
  cursor_hidden = false;
}

// wglGetProcAddress answers some unknown names with small values or -1
// instead of null; GL 1.1's own names are exported by opengl32.dll only.
void* wgl_proc_address(const char* name) {
  PROC found = wglGetProcAddress(name);
  const auto value = reinterpret_cast<INT_PTR>(found);
  if (value >= -1 && value <= 3) {
    HMODULE library = GetModuleHandleW(L"opengl32.dll");
    found = library != nullptr ? GetProcAddress(library, name) : nullptr;
  }
  return reinterpret_cast<void*>(found);
}

void present() { SwapBuffers(show_dc); }

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      if (show_started) show_host_resize(LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_PAINT: {  // the loop draws every frame anew
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // every frame covers every pixel
    // While the quit path restores the display, the messages that this sends
    // back to the window must not start it a second time.
    case WM_CHAR:
      if (show_started) show_host_key(static_cast<unsigned char>(wparam));
      return 0;
    case WM_CLOSE:  // the close box ends the show by the quit path
      if (show_started && !show_host_leaving()) show_host_quit(0);
      return 0;
    case quit_request:
      if (show_started && !show_host_leaving()) show_host_quit(static_cast<int>(wparam));
      return 0;
    case WM_SETCURSOR:
      if (cursor_hidden && LOWORD(lparam) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// A console's Ctrl+C, Ctrl+Break or close comes on a thread of its own: it is
// handed to the main thread as a message, and this thread waits for the end.
BOOL WINAPI console_request(DWORD event) {
  const int code = event == CTRL_C_EVENT ? 128 + 2 : event == CTRL_BREAK_EVENT ? 128 + 21 : 128 + 1;
  if (show_window == nullptr || !PostMessageW(show_window, quit_request, code, 0)) return FALSE;
  Sleep(INFINITE);
  return TRUE;
}

HWND create_show_window(DWORD ex_style, DWORD style, int x, int y, int width, int height) {
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = program_instance();
    window_class.hIcon = load_group_icon(101, 32);
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.lpszClassName = window_class_name;
    return RegisterClassExW(&window_class) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(ex_style, window_class_name, nullptr,
                         style | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, x, y, width, height, nullptr,
                         nullptr, program_instance(), nullptr);
}

// Full screen: game mode where the display takes the mode; otherwise a
// top-most pop-up over the whole desktop at its own mode, as the GLUT host
// falls back to a full-screen window. The cursor is hidden either way.
HWND open_full_screen(const DisplayDesc& desc) {
  int width = desc.width;
  int height = desc.height;
  if (!enter_display_mode(width, height)) {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
  }
  hide_cursor();
  return create_show_window(WS_EX_TOPMOST | WS_EX_APPWINDOW, WS_POPUP, 0, 0, width, height);
}

// The client area is the chosen size; the frame goes around it. The position
// is left to the system.
HWND open_window(const DisplayDesc& desc) {
  const DWORD style = WS_OVERLAPPEDWINDOW;
  RECT outer{0, 0, desc.width, desc.height};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  return create_show_window(0, style, CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                            outer.bottom - outer.top);
}

// RGBA, double buffered, with a depth buffer.
bool create_context(HWND window) {
  show_dc = GetDC(window);
  return make_window_gl_context(show_dc);
}

// Frames follow the display's refresh where the driver offers swap control.
void request_swap_interval_one() {
  using SwapInterval = BOOL(WINAPI*)(int);
  auto swap_interval = reinterpret_cast<SwapInterval>(
      reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
  if (swap_interval != nullptr) swap_interval(1);
}

void pump_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Nothing posts the quit message while the show runs; should anything
    // do so, it ends the show by the quit path.
    if (message.message == WM_QUIT) show_host_quit(0);
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

void platform_run_display(const DisplayDesc& desc) {
  platform_keep_freed_memory();
  // A process that ends any other way still leaves the desktop as it was.
  static const bool restore_at_exit = std::atexit(restore_screen) == 0;
  (void)restore_at_exit;
  show_window = desc.fullscreen ? open_full_screen(desc) : open_window(desc);
  if (show_window == nullptr) platform_fatal("could not open the show's window");
  SetWindowTextA(show_window, desc.title);
  if (!create_context(show_window)) platform_fatal("could not create an OpenGL context");
  request_swap_interval_one();
  SetConsoleCtrlHandler(console_request, TRUE);
  ShowWindow(show_window, SW_SHOW);
  SetForegroundWindow(show_window);

  static FramebufferCalls framebuffer_calls{};
  const bool letterbox_possible = load_framebuffer_calls(wgl_proc_address, framebuffer_calls);
  const HostSystemCalls system{letterbox_possible ? &framebuffer_calls : nullptr, present,
                               restore_screen, nullptr, quit_grace_ms};
  show_started = show_host_start(desc, system);
  if (!show_started) {
    SetConsoleCtrlHandler(console_request, FALSE);
    wglMakeCurrent(nullptr, nullptr);
    DestroyWindow(show_window);
    show_window = nullptr;
    return;
  }
  RECT client;
  GetClientRect(show_window, &client);
  show_host_resize(client.right - client.left, client.bottom - client.top);
  // A frame whenever idle, as fast as the display allows.
  for (;;) {
    pump_messages();
    show_host_frame(platform_clock_ms());
  }
}
