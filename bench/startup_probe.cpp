// Loaded into the demo with LD_PRELOAD by bench/run.sh to time its start-up
// from outside, with no change to the program: it notes the wall-clock time of
// the first window mapped (the setup dialog), the first mouse button released
// in it (the click on "MORVANE"), the sound device started, the display's
// OpenGL context made current, the last texture upload of the scenes'
// start-up, the first frame's first clear and its buffer swap, and
// writes them to the file named by MORVANE_PROBE_OUT at the first swap.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

namespace {

struct Mark {
  const char* name;
  std::atomic<int64_t> ns{0};
};

Mark dialog_shown{"dialog_shown"};
Mark button_released{"button_released"};
Mark sound_started{"sound_started"};
Mark gl_ready{"gl_ready"};
Mark scenes_ready{"scenes_ready"};  // the last texture upload before the first frame
Mark first_clear{"first_clear"};
Mark first_frame{"first_frame"};

int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Only the first time counts; later calls leave the mark alone.
void mark(Mark& m) {
  int64_t expected = 0;
  m.ns.compare_exchange_strong(expected, now_ns());
}

void write_marks() {
  const char* path = std::getenv("MORVANE_PROBE_OUT");
  if (path == nullptr) return;
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) return;
  for (Mark* m : {&dialog_shown, &button_released, &sound_started, &gl_ready, &scenes_ready,
                  &first_clear, &first_frame}) {
    std::fprintf(out, "%s %lld\n", m->name, static_cast<long long>(m->ns.load()));
  }
  std::fclose(out);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int XMapWindow(Display* display, Window window) {
  static auto real = next<int (*)(Display*, Window)>("XMapWindow");
  mark(dialog_shown);
  return real(display, window);
}

int XMapRaised(Display* display, Window window) {
  static auto real = next<int (*)(Display*, Window)>("XMapRaised");
  mark(dialog_shown);
  return real(display, window);
}

int XNextEvent(Display* display, XEvent* event) {
  static auto real = next<int (*)(Display*, XEvent*)>("XNextEvent");
  const int result = real(display, event);
  if (event->type == ButtonRelease && dialog_shown.ns.load() != 0) mark(button_released);
  return result;
}

void SDL_PauseAudioDevice(uint32_t device, int pause_on) {
  static auto real = next<void (*)(uint32_t, int)>("SDL_PauseAudioDevice");
  if (pause_on == 0) mark(sound_started);
  real(device, pause_on);
}

// The display's OpenGL context made current: the window is open.
int glXMakeCurrent(Display* display, unsigned long drawable, void* context) {
  static auto real = next<int (*)(Display*, unsigned long, void*)>("glXMakeCurrent");
  const int result = real(display, drawable, context);
  if (context != nullptr) mark(gl_ready);
  return result;
}

int glXMakeContextCurrent(Display* display, unsigned long draw, unsigned long read, void* context) {
  static auto real =
      next<int (*)(Display*, unsigned long, unsigned long, void*)>("glXMakeContextCurrent");
  const int result = real(display, draw, read, context);
  if (context != nullptr) mark(gl_ready);
  return result;
}

// The scenes' start-up ends with its last texture upload (scene 3's); what
// follows before the first frame is the music's start.
void glTexImage2D(unsigned int target, int level, int internal_format, int width, int height,
                  int border, unsigned int format, unsigned int type, const void* pixels) {
  static auto real = next<void (*)(unsigned int, int, int, int, int, int, unsigned int,
                                   unsigned int, const void*)>("glTexImage2D");
  real(target, level, internal_format, width, height, border, format, type, pixels);
  if (first_clear.ns.load(std::memory_order_relaxed) == 0) scenes_ready.ns.store(now_ns());
}

// Every frame begins by clearing; nothing clears before the first frame.
void glClear(unsigned int mask) {
  static auto real = next<void (*)(unsigned int)>("glClear");
  if (first_clear.ns.load(std::memory_order_relaxed) == 0 && gl_ready.ns.load() != 0) {
    mark(first_clear);
  }
  real(mask);
}

void glXSwapBuffers(Display* display, unsigned long drawable) {
  static auto real = next<void (*)(Display*, unsigned long)>("glXSwapBuffers");
  real(display, drawable);
  if (first_frame.ns.load() == 0) {
    mark(first_frame);
    write_marks();  // the script ends the demo as soon as this file is complete
  }
}

}  // extern "C"
