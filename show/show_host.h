#pragma once
// The show's life in a display, written once for every platform: what comes
// after what, from the prepared scenes to the last freed GL object. A platform
// opens its window and GL context, then only calls the few entry points below
// from its own events; the host calls back the show (DisplayDesc) and the
// platform's own system calls (HostSystemCalls) in one order everywhere:
//
//   show_host_start    prepare, start (music and clock). A failed start is
//                      unwound here: restore_display, the letterbox closed,
//                      release, close_display; the platform then gives back
//                      its window and context and returns.
//   show_host_resize   the drawable's size: the letterbox rule (show/letterbox.h)
//   show_host_frame    one frame at the platform's clock reading: tick (the
//                      clock and the steps due), draw (letterboxed where
//                      open), present
//   show_host_key      a typed key: a quit key leaves by the quit path
//   show_host_quit     the close box, a termination request: the quit path,
//                      show/ways_out.h (stop, restore_display, release,
//                      close_display, then the process ends)
//
//   void on_event(...)  { ... show_host_key(key); ... show_host_quit(0); }
//   if (!show_host_start(desc, system)) { destroy window; return; }
//   for (;;) { pump events; show_host_frame(platform_clock_ms()); }
//
// Main thread only, with the display's GL context current.
#include <cstdint>

#include "show/letterbox.h"
#include "show/ways_out.h"

// What the show does inside the display (app/run_show.cpp fills it). Each
// callback is called by the host on the main thread with the display's GL
// context current.
struct DisplayDesc {
  const char* title;  // of the window ("MORVANE::ZELTAK")
  int32_t width;      // in pixels
  int32_t height;
  bool fullscreen;  // game mode at width x height, 32 bits per pixel, 60 Hz

  // Once, after the context exists and before any other callback: the shared
  // resources and the scenes' start-up data.
  void (*prepare)();
  // Once, after prepare: starts the music and the clock. false: it could not
  // be started, and the host unwinds the display.
  bool (*start)();
  // The size the scenes draw at, on the first show and on every change
  // (height may be 0).
  void (*reshape)(int32_t width, int32_t height);
  // Once a frame, first, with the platform's clock reading.
  void (*tick)(uint32_t now_ms);
  // One frame into the back buffer (or the letterbox's framebuffer).
  void (*draw)();
  // Whether a key (its 8-bit character code) ends the show.
  bool (*is_quit_key)(unsigned char key);
  // The quit path, first step: stops the music and closes the sound device.
  void (*stop)();
  // The quit path, and a failed start: frees the GL resources that prepare
  // made, the display already restored.
  void (*release)();
};

// The calls that only the platform can make, each at the moment the host
// says. A null function is a step the platform has nothing for.
struct HostSystemCalls {
  // The framebuffer entry points of the context, for the letterbox; null when
  // the context has none or the platform never letterboxes (its full screen
  // always has the chosen size).
  const FramebufferCalls* framebuffer_calls;
  // Shows the frame just drawn (swaps the buffers).
  void (*present)();
  // Leaves game mode (or puts the desktop's mode back) and shows the cursor.
  void (*restore_display)();
  // Last of both ways out, after the show's release: what the platform gives
  // back with the show's GL objects (its own GL layer, the canvas).
  void (*close_display)();
  // How long the quit path waits for the sound device's close
  // (show/ways_out.h: quit_grace_ms, or quit_in_line).
  uint32_t quit_grace_ms;
};

// Prepares and starts the show in the current context; true when it runs.
// false after a failed start, with the display restored and the show's GL
// objects freed (as above).
bool show_host_start(const DisplayDesc& desc, const HostSystemCalls& system);

// The drawable's size, from the platform's reshape or resize event.
void show_host_resize(int32_t width, int32_t height);

// One frame at the platform's clock reading `now_ms`.
void show_host_frame(uint32_t now_ms);

// A typed key: a quit key ends the show (and the process) with exit code 0.
void show_host_key(unsigned char key);

// Ends the show by the quit path with `exit_code`; never returns.
[[noreturn]] void show_host_quit(int exit_code);

// True while a way out runs (the quit path, or a failed start's unwinding):
// a platform whose display, being restored, sends a close request of its own
// (leaving game mode destroys its window) must not leave a second time.
bool show_host_leaving();
