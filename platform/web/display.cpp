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

namespace {

// The show now running; the test hook below draws through it.
const DisplayDesc* running = nullptr;

// What woke the frame loop (page/display.js, nextWake).
enum Wake : int { wake_frame = 0, wake_key = 1, wake_context_lost = 2 };

// The canvas page/display.js makes for each show.
constexpr const char* canvas_selector = "#morvane-canvas";

EM_JS(void, page_display_open, (int width, int height, int fullscreen), {
  Module.page.display.open(width, height, fullscreen != 0);
});
EM_ASYNC_JS(int, page_display_next_wake, (), { return await Module.page.display.nextWake(); });
EM_JS(int, page_display_next_key, (), { return Module.page.display.nextKey(); });
EM_JS(void, page_display_frame_drawn, (uint32_t elapsed_ms), {
  Module.page.display.frameDrawn(elapsed_ms);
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

// The quit path: stop the music, leave full screen, free the show's GL objects,
// give the canvas back, and end this run of the program; the page shows the
// dialog again (or, after a lost context, says so first).
[[noreturn]] void quit(const DisplayDesc& desc, bool context_lost) {
  desc.stop();
  page_display_restore();
  desc.release();
  fgl_stop();
  page_display_close();
  running = nullptr;
  if (context_lost) page_report_context_lost();
  std::exit(0);
}

}  // namespace

void platform_run_display(const DisplayDesc& desc) {
  page_display_open(desc.width, desc.height, desc.fullscreen);
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = open_context(canvas_selector);
  if (context == 0 || !fgl_start()) {
    page_display_restore();
    page_display_close();
    platform_fatal("this browser gives the page no WebGL, so the show cannot be drawn");
  }
  running = &desc;
  desc.prepare();
  // The drawing buffer keeps the chosen size; the page scales it onto the
  // screen (4:3 kept, black bars), so one reshape is all the scenes see.
  desc.reshape(desc.width, desc.height);
  if (!desc.start()) {
    page_display_restore();
    desc.release();
    fgl_stop();
    page_display_close();
    running = nullptr;
    emscripten_webgl_destroy_context(context);
    return;
  }
  for (;;) {
    const int wake = page_display_next_wake();
    if (wake == wake_context_lost) quit(desc, true);
    for (int key; (key = page_display_next_key()) >= 0;) {
      if (desc.is_quit_key(static_cast<unsigned char>(key))) quit(desc, false);
    }
    if (wake == wake_frame) {
      desc.tick(platform_clock_ms());
      desc.draw();
      page_display_frame_drawn(demo.elapsed_ms);
    }
  }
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

// For the benchmark: the next frame switches to its scene afresh, as when the
// scene comes back after another, so that every run starts from the scene's
// activation (bench/scene_bench.cpp does the same natively).
extern "C" EMSCRIPTEN_KEEPALIVE void web_test_restart_scene() { demo.switch_scene(-1); }
