// A software GL compiles a shader for every combination of state a frame
// draws with, and the first frame of each scene waits for those compiles:
// under load the show's first frame came most of a second after "MORVANE".
// Mesa keeps what it compiled in its on-disk shader cache, keyed by the
// state, so what one process compiled another finds ready.
//
// While the viewer reads the setup dialog, a helper process (this program,
// started again with warm_up_argument) draws a few frames of every row of
// the show, in the show's order, into a small window that is never mapped,
// with the same kind of context the display makes. When the display opens,
// the compiles it needs are mostly in the cache already. The helper is only
// a head start: the display stops it when the show opens, and the show is
// the same whether it finished, was stopped, or never ran (no X, or the cache
// turned off with MESA_SHADER_CACHE_DISABLE, when it does not start at all).
//
// The show ends the helper with SIGKILL, which also ends a helper held
// stopped (SIGSTOP, a debugger), where a SIGTERM would wait until it runs
// again: Mesa's cache database (the default since Mesa 23.1) takes a file lock
// to read or write an entry, and the show's first compiles would wait at that
// lock, with no window yet, for as long as a helper stopped inside it is held.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/glut/shader_warm_up.h"
#include "platform/platform.h"
#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "show/frame.h"
#include "show/scene_table.h"
#include "show/timeline.h"

extern char** environ;

namespace {

// Not const: posix_spawn takes its argument list as char*.
char warm_up_argument[] = "--warm-up-shaders";
constexpr char self_exe[] = "/proc/self/exe";
// The running helper (0: none), and whether the show has opened: from then
// on no helper starts and a running one is stopped.
std::mutex helper_mutex;
pid_t helper = 0;
bool helper_stopped = false;

// The context the display asks GLUT for (RGBA, double buffer, depth), so
// that the compiled shaders fit its buffers: the same first choice of the
// same request.
// clang-format off
constexpr int frame_buffer_request[] = {
    GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
    GLX_RENDER_TYPE,   GLX_RGBA_BIT,
    GLX_RED_SIZE,      1,
    GLX_GREEN_SIZE,    1,
    GLX_BLUE_SIZE,     1,
    GLX_DOUBLEBUFFER,  True,
    GLX_DEPTH_SIZE,    1,
    None};
// clang-format on

// Two frames of every row of the timeline: where it starts and halfway in
// (the last row: its first second), so fades and holds both compile.
void draw_show_samples() {
  for (int row = 0; row < timeline_rows; ++row) {
    const uint32_t start = timeline[row].start_ms;
    const uint32_t end = timeline_row_end(row, 2000);
    for (uint32_t at : {start, start + (end - start) / 2}) {
      set_elapsed_ms(at);
      render_frame();
      glFinish();
    }
  }
}

// Mesa's own switch for its on-disk cache, read the way Mesa reads it.
bool shader_cache_disabled() {
  const char* value = std::getenv("MESA_SHADER_CACHE_DISABLE");
  if (value == nullptr) return false;
  for (const char* yes : {"1", "true", "yes", "y"}) {
    if (strcasecmp(value, yes) == 0) return true;
  }
  return false;
}

// This very program, never a name looked up in PATH or taken from argv: its
// file by its own name while that still is this program's file (the helper is
// then "morvane" in ps, top and pgrep, not "exe"), else /proc/self/exe.
// `name`, the helper's argv[0], is that name either way.
void this_program(char (&file)[PATH_MAX], char (&name)[PATH_MAX]) {
  std::strcpy(file, self_exe);
  const ssize_t n = readlink(self_exe, name, PATH_MAX - 1);
  if (n <= 0) {
    std::strcpy(name, self_exe);
    return;
  }
  name[n] = '\0';
  // The name of a file replaced or removed since the program started.
  constexpr char gone[] = " (deleted)";
  constexpr size_t gone_size = sizeof gone - 1;
  if (static_cast<size_t>(n) > gone_size && std::strcmp(name + n - gone_size, gone) == 0) {
    name[n - gone_size] = '\0';
  }
  struct stat named {};
  struct stat running {};
  if (stat(name, &named) == 0 && stat(self_exe, &running) == 0 && named.st_dev == running.st_dev &&
      named.st_ino == running.st_ino) {
    std::strcpy(file, name);
  }
}

// Started through /proc/self/exe (the program's file was replaced or removed
// since it started), the kernel names the helper "exe": it takes the name of
// the program that started it.
void take_the_programs_name() {
  char name[16];
  if (prctl(PR_GET_NAME, name) != 0 || std::strcmp(name, "exe") != 0) return;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/comm", static_cast<int>(getppid()));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  const ssize_t n = read(fd, name, sizeof name - 1);
  close(fd);
  if (n <= 0) return;
  name[n] = '\0';
  if (char* end = std::strchr(name, '\n'); end != nullptr) *end = '\0';
  prctl(PR_SET_NAME, name);
}

}  // namespace

void run_shader_warm_up() {
  if (shader_cache_disabled()) return;  // nothing would be kept
  {
    const std::lock_guard<std::mutex> lock(helper_mutex);
    if (helper_stopped) return;
  }
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Every signal with its default action and none blocked: the program may
  // have been started ignoring SIGTERM (trap "" TERM; exec morvane), and the
  // helper must still end when the program goes (its parent-death signal).
  posix_spawnattr_t defaults;
  posix_spawnattr_init(&defaults);
  sigset_t signals;
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&defaults, &signals);
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&defaults, &signals);
  posix_spawnattr_setflags(&defaults, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char program[PATH_MAX];
  char name[PATH_MAX];
  this_program(program, name);
  char* argv[] = {name, warm_up_argument, nullptr};
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, program, &quiet, &defaults, argv, environ) == 0;
  posix_spawnattr_destroy(&defaults);
  posix_spawn_file_actions_destroy(&quiet);
  if (!spawned) return;
  {
    const std::lock_guard<std::mutex> lock(helper_mutex);
    helper = pid;
    if (helper_stopped) kill(pid, SIGKILL);  // the show opened while it started
  }
  // Its end is seen first and the process reaped only once it is no longer
  // the helper, so that stop_shader_warm_up never signals a reaped pid, which
  // the system may have given to another process.
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {}
  {
    const std::lock_guard<std::mutex> lock(helper_mutex);
    helper = 0;
  }
  waitpid(pid, nullptr, 0);
}

void stop_shader_warm_up() {
  // Not waited for: a process ends in its own time (under load that takes
  // hundreds of milliseconds), and the preload thread reaps it.
  const std::lock_guard<std::mutex> lock(helper_mutex);
  helper_stopped = true;
  if (helper != 0) kill(helper, SIGKILL);
}

bool platform_is_warm_up_run(int argc, char** argv) {
  return argc == 2 && std::strcmp(argv[1], warm_up_argument) == 0;
}

int platform_run_warm_up() {
  take_the_programs_name();
  // Ends with the program that started it, whichever way that one ends (the
  // starting thread waits for the helper for as long as it runs).
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() == 1) return 0;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  int count = 0;
  GLXFBConfig* configs =
      glXChooseFBConfig(display, DefaultScreen(display), frame_buffer_request, &count);
  XVisualInfo* visual =
      configs != nullptr && count > 0 ? glXGetVisualFromFBConfig(display, configs[0]) : nullptr;
  if (visual == nullptr) {
    XCloseDisplay(display);
    return 1;
  }
  const Window root = RootWindow(display, visual->screen);
  XSetWindowAttributes attributes{};
  attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  // Never mapped: nothing appears on the screen.
  const Window window = XCreateWindow(display, root, 0, 0, 64, 48, 0, visual->depth, InputOutput,
                                      visual->visual, CWColormap, &attributes);
  GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
  int code = 1;
  if (context != nullptr && glXMakeContextCurrent(display, window, window, context)) {
    build_bevel_cube();
    init_scenes();
    reshape_view(64, 48);
    draw_show_samples();
    glXMakeContextCurrent(display, None, None, nullptr);
    code = 0;
  }
  // Closing the display ends the driver, which finishes its cache writes.
  if (context != nullptr) glXDestroyContext(display, context);
  XDestroyWindow(display, window);
  XFreeColormap(display, attributes.colormap);
  XFree(visual);
  XFree(configs);
  XCloseDisplay(display);
  return code;
}
