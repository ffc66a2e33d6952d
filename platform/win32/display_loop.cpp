// The run on Windows: a Win32 window with a WGL context, the idle-driven frame
// loop, the quit keys and the quit path. What it draws comes from the core,
// exactly as in the GLUT host.
#include <windows.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/music.h"
#include "platform/win32/win32_platform.h"
#include "runtime/demo_state.h"
#include "runtime/display_loop.h"
#include "runtime/music_wait.h"
#include "runtime/render_resources.h"

namespace {

constexpr wchar_t window_class_name[] = L"MorvaneShow";
constexpr char window_title[] = "MORVANE::ZELTAK";

HWND show_window = nullptr;
HDC show_dc = nullptr;
HGLRC show_context = nullptr;
bool cursor_hidden = false;
bool redraw_requested = true;  // the first frame comes before the first idle tick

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

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      if (show_context != nullptr) reshape_view(LOWORD(lparam), HIWORD(lparam));
      redraw_requested = true;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      redraw_requested = true;
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the frame covers every pixel
    case WM_CHAR:
      handle_key(static_cast<unsigned char>(wparam), 0, 0);
      return 0;
    case WM_CLOSE:
      // Closing the window ends the show by the quit path.
      demo_quit();
    case WM_SETCURSOR:
      if (cursor_hidden && LOWORD(lparam) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND create_show_window(bool full_screen, int width, int height) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = program_instance();
  window_class.hIcon = load_program_icon(32);
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.lpszClassName = window_class_name;
  RegisterClassExW(&window_class);

  if (full_screen) {
    return CreateWindowExA(WS_EX_TOPMOST | WS_EX_APPWINDOW, "MorvaneShow", window_title,
                           WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, width, height,
                           nullptr, nullptr, program_instance(), nullptr);
  }
  // The client area is the chosen size; the frame goes around it.
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  RECT outer{0, 0, width, height};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  return CreateWindowExA(0, "MorvaneShow", window_title, style, CW_USEDEFAULT, CW_USEDEFAULT,
                         outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                         program_instance(), nullptr);
}

// RGBA, double buffered, with a depth buffer.
bool create_context(HWND window) {
  show_dc = GetDC(window);
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof(format);
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cDepthBits = 24;
  format.iLayerType = PFD_MAIN_PLANE;
  const int index = ChoosePixelFormat(show_dc, &format);
  if (index == 0 || !SetPixelFormat(show_dc, index, &format)) return false;
  show_context = wglCreateContext(show_dc);
  return show_context != nullptr && wglMakeCurrent(show_dc, show_context);
}

// Frames follow the display's refresh where the driver offers swap control.
void request_swap_interval_one() {
  using SwapInterval = BOOL(WINAPI*)(int);
  auto swap_interval = reinterpret_cast<SwapInterval>(
      reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
  if (swap_interval != nullptr) swap_interval(1);
}

[[noreturn]] void fail(const char* what) {
  restore_screen();
  win32_message_box(nullptr, what, "Morvane");
  std::exit(EXIT_FAILURE);
}

// Full screen: game mode where the display takes the mode; otherwise a
// top-most pop-up over the whole desktop at its own mode, like the GLUT host's
// full-screen window. The cursor is hidden either way.
HWND open_full_screen() {
  HWND window;
  if (enter_display_mode(demo.screen_width, demo.screen_height)) {
    window = create_show_window(true, demo.screen_width, demo.screen_height);
  } else {
    window = create_show_window(true, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  }
  hide_cursor();
  return window;
}

void pump_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Only a destroyed window posts the quit message; it ends the show too.
    if (message.message == WM_QUIT) demo_quit();
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

void DemoState::demo_run() {
  // A process that ends any other way still leaves the desktop as it was.
  std::atexit(restore_screen);
  show_window = fullscreen ? open_full_screen()
                           : create_show_window(false, screen_width, screen_height);
  if (show_window == nullptr) fail("could not open the window");
  if (!create_context(show_window)) fail("could not create an OpenGL context");
  request_swap_interval_one();
  ShowWindow(show_window, SW_SHOW);
  SetForegroundWindow(show_window);
  RECT client;
  GetClientRect(show_window, &client);
  reshape_view(client.right - client.left, client.bottom - client.top);

  build_bevel_cube();
  init_scenes();

  if (start_music_and_clock(music_start, music_position, music_start_timeout_ms) ==
      MusicStart::failed) {
    wglMakeCurrent(nullptr, nullptr);
    DestroyWindow(show_window);
    restore_screen();
    glDeleteLists(bevel_cube_list, 1);
    return;
  }
  // Redraw whenever idle, as fast as the display allows.
  for (;;) {
    pump_messages();
    if (redraw_requested) {
      redraw_requested = false;
      draw_frame();
    }
    advance_clock();
  }
}

void advance_clock() {
  update_clock(clock_now_ms());
  redraw_requested = true;
}

void draw_frame() {
  render_frame();
  SwapBuffers(show_dc);
}

void handle_key(unsigned char key, int, int) {
  if (is_quit_key(key)) demo_quit();
}

void demo_quit() {
  // A sound device that stopped answering can hold its close for ever. The
  // viewer asked to leave: the process ends after a short grace period at most.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    restore_screen();
    std::_Exit(0);
  }).detach();
  music_stop();
  restore_screen();
  glDeleteLists(bevel_cube_list, 1);
  std::exit(0);
}
