#include "runtime/display_loop.h"

#include <GL/freeglut.h>
#include <GL/glx.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/music.h"
#include "runtime/demo_state.h"
#include "runtime/music_wait.h"
#include "runtime/render_resources.h"

namespace {

bool in_game_mode = false;
bool cursor_hidden = false;

// freeglut calls this on a fatal error (no display, no visual) and crashes if it
// returns: say what happened in one line and end with a failure code.
void toolkit_error(const char* format, va_list args) {
  std::fputs("morvane: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  std::exit(EXIT_FAILURE);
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

// Game mode where the display allows it; otherwise a full-screen window of the
// chosen size, so there is always a context to draw into.
void open_full_screen() {
  const std::string mode = std::to_string(demo.screen_width) + "x" +
                           std::to_string(demo.screen_height) + ":32@60";
  glutGameModeString(mode.c_str());
  if (glutGameModeGet(GLUT_GAME_MODE_POSSIBLE) && glutEnterGameMode() != 0 &&
      glutGameModeGet(GLUT_GAME_MODE_ACTIVE)) {
    in_game_mode = true;
  } else {
    glutInitWindowSize(demo.screen_width, demo.screen_height);
    glutCreateWindow("MORVANE::ZELTAK");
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

}  // namespace

void DemoState::demo_run() {
  int argc = 1;
  char program_name[] = "morvane";
  char* argv[] = {program_name, nullptr};
  glutInitErrorFunc(toolkit_error);
  glutInitWarningFunc(toolkit_warning);
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);

  if (fullscreen) {
    open_full_screen();
  } else {
    glutInitWindowSize(screen_width, screen_height);
    glutCreateWindow("MORVANE::ZELTAK");
  }
  request_swap_interval_one();

  build_bevel_cube();
  init_scenes();

  glutReshapeFunc(reshape_view);
  glutDisplayFunc(draw_frame);
  glutIdleFunc(advance_clock);
  glutKeyboardFunc(handle_key);

  if (start_music_and_clock(music_start, music_position, music_start_timeout_ms) ==
      MusicStart::failed) {
    restore_screen();
    glDeleteLists(bevel_cube_list, 1);
    return;
  }
  glutMainLoop();
}

void advance_clock() {
  update_clock(clock_now_ms());
  glutPostRedisplay();
}

void draw_frame() {
  render_frame();
  glutSwapBuffers();
}

void handle_key(unsigned char key, int, int) {
  if (is_quit_key(key)) demo_quit();
}

void demo_quit() {
  // A sound device that stopped answering can hold its close for ever. The
  // viewer asked to leave: the process ends after a short grace period at most.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::_Exit(0);
  }).detach();
  music_stop();
  restore_screen();
  glDeleteLists(bevel_cube_list, 1);
  std::exit(0);
}
