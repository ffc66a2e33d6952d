// The display on X11 through GLUT: the window or game mode, and the toolkit's
// events handed to the show's host (show/show_host.h).
#include <GL/freeglut.h>
#include <GL/glx.h>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/framebuffer_calls.h"
#include "platform/glut/full_screen_state.h"
#include "platform/glut/shader_warm_up.h"
#include "platform/glut/xwayland.h"
#include "platform/platform.h"
#include "show/show_host.h"

namespace {

bool in_game_mode = false;
bool cursor_hidden = false;
// A termination request (SIGINT, SIGTERM, SIGHUP) noted by its handler and
// carried out by the main loop, which may restore the display and close the
// sound device where a signal handler may not.
volatile std::sig_atomic_t pending_signal = 0;

// freeglut calls this on a fatal error (no display, no visual) and crashes if it
// returns: say what happened in one line and end with a failure code.
void toolkit_error(const char* format, va_list args) {
  char line[512];
  std::vsnprintf(line, sizeof line, format, args);
  platform_fatal(line);
}

void toolkit_warning(const char* format, va_list args) {
  // Warnings (game mode refused and the like) are handled by the caller.
}

// Frames follow the display's refresh where the GL offers swap control, so
// motion counted in frames runs at the display's rate.
void request_swap_interval_one() {
  using SwapIntervalMesa = int (*)(unsigned);
  using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
  if (auto ext = reinterpret_cast<SwapIntervalExt>(
          glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
      ext != nullptr && glXGetCurrentDisplay() != nullptr) {
    ext(glXGetCurrentDisplay(), glXGetCurrentDrawable(), 1);
    return;
  }
  if (auto mesa = reinterpret_cast<SwapIntervalMesa>(
          glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
      mesa != nullptr) {
    mesa(1);
  }
}

void hide_cursor() {
  glutSetCursor(GLUT_CURSOR_NONE);
  cursor_hidden = true;
}

// Under Xwayland a window at the desktop's size in the window manager's
// full-screen state: the compositor only emulates a mode change (some take it
// badly) and shows a game-mode window as a loose window of the mode's size.
// The letterbox draws the chosen size into it.
void open_desktop_window(const DisplayDesc& desc) {
  glutInitWindowPosition(0, 0);
  glutInitWindowSize(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT));
  glutCreateWindow(desc.title);
  // The toolkit's connection, and its window as the context's drawable.
  request_full_screen_state(glXGetCurrentDisplay(), glXGetCurrentDrawable());
}

// Game mode where the display allows it; otherwise a window covering the
// desktop, so there is always a context to draw into.
void open_full_screen(const DisplayDesc& desc) {
  if (default_x_server_is_xwayland()) {
    open_desktop_window(desc);
    hide_cursor();
    return;
  }
  const std::string mode =
      std::to_string(desc.width) + "x" + std::to_string(desc.height) + ":32@60";
  glutGameModeString(mode.c_str());
  if (glutGameModeGet(GLUT_GAME_MODE_POSSIBLE) && glutEnterGameMode() != 0 &&
      glutGameModeGet(GLUT_GAME_MODE_ACTIVE)) {
    in_game_mode = true;
  } else {
    glutInitWindowSize(desc.width, desc.height);
    glutCreateWindow(desc.title);
    glutFullScreen();
  }
  hide_cursor();
}

void restore_screen() {
  if (in_game_mode) {
    glutLeaveGameMode();
    in_game_mode = false;
  }
  if (cursor_hidden && glutGetWindow() != 0) glutSetCursor(GLUT_CURSOR_INHERIT);
  cursor_hidden = false;
}

void* glx_proc_address(const char* name) {
  return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

void present() { glutSwapBuffers(); }

// A full screen that kept another size (a window covers the desktop, or game
// mode kept the desktop's mode) is letterboxed by the host.
void on_reshape(int width, int height) { show_host_resize(width, height); }

// Frames as fast as the display takes them: one every idle moment, and one
// when the window system asks for the picture again.
void on_idle() {
  if (pending_signal != 0) show_host_quit(128 + pending_signal);
  show_host_frame(platform_clock_ms());
}

void on_display() { show_host_frame(platform_clock_ms()); }

void on_key(unsigned char key, int, int) { show_host_key(key); }

// The window manager's close box ends the show as a quit key does; leaving
// game mode destroys its window, and that must not quit a second time.
void on_close() {
  if (!show_host_leaving()) show_host_quit(0);
}

// The show this display runs, for the one way out that the host does not
// take: the display gone.
const DisplayDesc* running = nullptr;
void stop_sound() { running->stop(); }

// The X server went away under the show (it ended, or the compositor it ran
// in did): say so and end with a failure code, the music stopped first as on
// every way out. Nothing is asked of the display any more: the process ends
// without its exit handlers, whose GL driver and toolkit parts would still
// talk to it, and a second loss met on the way out ends it at once.
[[noreturn]] void end_without_display() { std::_Exit(EXIT_FAILURE); }

int on_display_lost(Display*) {
  static bool lost = false;
  if (!lost) std::fputs("morvane: the display closed under the show (X I/O error)\n", stderr);
  if (lost || show_host_leaving()) end_without_display();
  lost = true;
  static const QuitSteps display_gone{stop_sound, [] {}, end_without_display};
  leave_show(display_gone, EXIT_FAILURE);
}

void note_termination_request(int signal_number) { pending_signal = signal_number; }

// From here on a termination request leaves through the quit path, so the
// desktop gets its mode back. Taken before the display opens: a request
// between entering game mode and the main loop is carried out by the loop's
// first idle call, never by the default action, which would leave the screen
// in the show's mode. The handler is a one-shot: a second request, should the
// quit path ever hang, ends the process the default way.
void take_termination_requests() {
  struct sigaction action = {};
  action.sa_handler = note_termination_request;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

}  // namespace

void platform_run_display(const DisplayDesc& desc) {
  running = &desc;
  // The helper's head start ends here: the show needs the cores now.
  stop_shader_warm_up();
  platform_keep_freed_memory();
  int argc = 1;
  char program_name[] = "morvane";
  char* argv[] = {program_name, nullptr};
  take_termination_requests();
  glutInitErrorFunc(toolkit_error);
  glutInitWarningFunc(toolkit_warning);
  glutInit(&argc, argv);
  XSetIOErrorHandler(on_display_lost);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);

  if (desc.fullscreen) {
    open_full_screen(desc);
  } else {
    glutInitWindowSize(desc.width, desc.height);
    glutCreateWindow(desc.title);
  }
  request_swap_interval_one();

  glutCloseFunc(on_close);

  static FramebufferCalls framebuffer_calls{};
  const bool letterbox_possible = load_framebuffer_calls(glx_proc_address, framebuffer_calls);
  const HostSystemCalls system{letterbox_possible ? &framebuffer_calls : nullptr, present,
                               restore_screen, nullptr, quit_grace_ms};
  if (!show_host_start(desc, system)) {
    // A termination request while the music would not start still ends the
    // program with its code.
    if (pending_signal != 0) std::exit(128 + pending_signal);
    return;
  }
  glutReshapeFunc(on_reshape);
  glutDisplayFunc(on_display);
  glutIdleFunc(on_idle);
  glutKeyboardFunc(on_key);
  glutMainLoop();
}
