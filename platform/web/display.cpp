// The show's display in the page: a canvas of the chosen size with a WebGL 1
// context under the fixed-function layer, the frames on the browser's
// requestAnimationFrame, the quit keys, full screen through the Fullscreen
// API. The page's side is page/display.js, reached as Module.page.display.
#include <GL/gl.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>

#include "platform/platform.h"
#include "runtime/demo_state.h"
#include "show/frame.h"
#include "show/letterbox.h"
#include "show/show_host.h"

namespace {

// The show now running; the test hook below draws through it.
const DisplayDesc* running = nullptr;

// What woke the frame loop (page/display.js, nextWake). The close button is
// the show's close box in the page.
enum Wake : int { wake_frame = 0, wake_key = 1, wake_context_lost = 2, wake_close = 3 };

// The canvas page/display.js makes for each show.
constexpr const char* canvas_selector = "#morvane-canvas";

EM_JS(void, page_display_open, (const char* title, int width, int height, int fullscreen), {
  const placer = (frameWidth, frameHeight, roomWidth, roomHeight, enlarge) => {
    const at = Module._web_letterbox(frameWidth, frameHeight, roomWidth, roomHeight, enlarge ? 1 : 0) >> 2;
    return Array.from(Module.HEAP32.subarray(at, at + 4));
  };
  Module.page.display.open(UTF8ToString(title), width, height, fullscreen != 0, placer);
});
EM_ASYNC_JS(int, page_display_next_wake, (), { return await Module.page.display.nextWake(); });
EM_JS(int, page_display_next_key, (), { return Module.page.display.nextKey(); });
EM_JS(void, page_display_frame_drawn, (uint32_t elapsed_ms, uint32_t clock_ms), {
  Module.page.display.frameDrawn(elapsed_ms, clock_ms);
});
EM_JS(void, page_display_restore, (), { Module.page.display.restore(); });
EM_JS(void, page_display_close, (), { Module.page.display.close(); });
EM_JS(void, page_report_context_lost, (), { Module.page.contextLost(); });

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE open_context(const char* canvas) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  // An opaque RGB picture with a depth buffer, as the GLUT display asks for.
  attributes.alpha = false;
  attributes.depth = true;
  attributes.stencil = false;
  attributes.antialias = false;
  attributes.preserveDrawingBuffer = false;
  attributes.majorVersion = 1;
  attributes.minorVersion = 0;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas, &attributes);
  if (context <= 0) return 0;
  if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) return 0;
  return context;
}

bool context_was_lost = false;
uint32_t frame_clock_ms = 0;  // the clock reading of the frame being drawn

// The page shows what the frame drew when the callback returns; it is told
// the show's time and the clock reading the frame was drawn at.
void present() { page_display_frame_drawn(demo.elapsed_ms, frame_clock_ms); }

void restore_display() { page_display_restore(); }

// Gives the fixed-function layer's GL objects and the canvas back, after the
// show's own; after a lost context the page is told, so that it says so
// before it shows the dialog again.
void close_display() {
  fgl_stop();
  page_display_close();
  running = nullptr;
  if (context_was_lost) page_report_context_lost();
}

// The quit path, the host's (show/show_host.h): stop the music, leave full
// screen, free the GL objects and the canvas, and end this run of the program;
// the page then shows the dialog again.
[[noreturn]] void quit(bool context_lost) {
  context_was_lost = context_lost;
  show_host_quit(0);
}

}  // namespace

void platform_run_display(const DisplayDesc& desc) {
  page_display_open(desc.title, desc.width, desc.height, desc.fullscreen);
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = open_context(canvas_selector);
  if (context == 0 || !fgl_start()) {
    page_display_restore();
    page_display_close();
    platform_fatal("this browser gives the page no WebGL, so the show cannot be drawn");
  }
  running = &desc;
  // The page scales the frame itself: the host never letterboxes it. Web
  // Audio closes in the background, so the sound's close runs in line.
  const HostSystemCalls system{nullptr, present, restore_display, close_display, quit_in_line};
  if (!show_host_start(desc, system)) {
    emscripten_webgl_destroy_context(context);
    return;
  }
  // The drawing buffer keeps the chosen size; the page scales it onto the
  // screen (4:3 kept, black bars), so one size is all the scenes see.
  show_host_resize(desc.width, desc.height);
  for (;;) {
    const int wake = page_display_next_wake();
    if (wake == wake_context_lost) quit(true);
    if (wake == wake_close) quit(false);
    for (int key; (key = page_display_next_key()) >= 0;) {
      show_host_key(static_cast<unsigned char>(key));
    }
    if (wake == wake_frame) {
      frame_clock_ms = platform_clock_ms();
      show_host_frame(frame_clock_ms);
    }
  }
}

// The show's letterbox rule for the page's layout (page/display.js): where
// the frame of frame_width x frame_height goes in a room of room_width x
// room_height, its shape kept, centred. `enlarge` false: never above its own
// size (the show in the page); true: as large as fits (full screen). Gives
// x, y, width, height in place, y from the top.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* web_letterbox(int32_t frame_width, int32_t frame_height,
                                                          int32_t room_width, int32_t room_height,
                                                          int enlarge) {
  static int32_t placed[4];
  LetterboxRect r{0, 0, frame_width, frame_height};
  if (enlarge || frame_width > room_width || frame_height > room_height) {
    r = letterbox_rect(frame_width, frame_height, room_width, room_height);
  } else {
    r.x = (room_width - frame_width) / 2;
    r.y = (room_height - frame_height) / 2;
  }
  // GL's y counts from the bottom; the page's from the top.
  placed[0] = r.x;
  placed[1] = room_height - r.y - r.height;
  placed[2] = r.width;
  placed[3] = r.height;
  return placed;
}

// For the page's tests: draws the running show at a chosen show time, as a
// frame of the show at that time would be drawn, and leaves it in the
// drawing buffer for the test to read. 0 when no show is running.
extern "C" EMSCRIPTEN_KEEPALIVE int web_test_render_at(uint32_t elapsed_ms) {
  if (running == nullptr) return 0;
  set_elapsed_ms(elapsed_ms);
  running->draw();
  glFinish();
  return 1;
}

// For the benchmark: the next frame, at `start_ms`, switches to its scene
// afresh, as when the scene comes back after another, and runs the one step
// due then, so that every run starts from the scene's activation
// (bench/scene_bench.cpp does the same natively).
extern "C" EMSCRIPTEN_KEEPALIVE void web_test_restart_scene(uint32_t start_ms) {
  demo.switch_scene(-1);
  restart_steps_at(start_ms);
}
