/*
 * Holds one process-wide OSMesa context and the RGBA buffer it renders into, kept in file-level
 * state that every call here reads. Opening creates the context, binds a buffer of the requested
 * size, then runs the program's cube and scene start-up once; a later open only resizes. Rendering
 * and advancing set the clock and call the show's frame path. The PNG writers first copy the
 * buffer to opaque RGB, and closing frees the cube list, the context and the buffer's memory.
 */
#include "platform/offscreen/offscreen_host.h"

#include <GL/osmesa.h>

#include <vector>

#include "platform/offscreen/png_file.h"
#include "platform/platform.h"
#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "show/frame.h"
#include "show/scene_table.h"

namespace {

OSMesaContext context = nullptr;
std::vector<uint8_t> buffer;  // sized on open and resize only, never per frame
int buffer_width = 0;
int buffer_height = 0;

bool bind_buffer(int width, int height) {
  if (width < 1 || height < 1) return false;
  // The buffer takes 4 bytes per pixel, so 800x600 gives 1,920,000 bytes. OSMesaMakeCurrent is
  // called again after every assign because OSMesa draws into the pointer it was handed, which may
  // change here.
  buffer.assign(static_cast<size_t>(width) * height * 4, 0);
  buffer_width = width;
  buffer_height = height;
  return OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, width, height) == GL_TRUE;
}

}  // namespace

bool offscreen_open(int width, int height) {
  if (context != nullptr) return offscreen_resize(width, height);
  platform_keep_freed_memory();
  context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
  if (context == nullptr) return false;
  if (!bind_buffer(width, height)) return false;
  build_bevel_cube();
  init_scenes();
  reshape_view(width, height);
  return true;
}

bool offscreen_resize(int width, int height) {
  if (context == nullptr || !bind_buffer(width, height)) return false;
  reshape_view(width, height);
  return true;
}

int offscreen_width() { return buffer_width; }
int offscreen_height() { return buffer_height; }

void offscreen_render_at(uint32_t elapsed_ms) {
  set_elapsed_ms(elapsed_ms);
  render_frame();
  // Waits for the GL to finish, so the buffer holds the whole frame before anyone reads it.
  glFinish();
}

void offscreen_advance_to(uint32_t elapsed_ms) {
  set_elapsed_ms(elapsed_ms);
  advance_show();
}

const uint8_t* offscreen_pixels() { return buffer.data(); }

const uint8_t* offscreen_pixel(int x, int y) {
  return buffer.data() + (static_cast<size_t>(y) * buffer_width + x) * 4;
}

namespace {

// The clear colours carry alpha below 1; a viewer wants the opaque picture.
const uint8_t* opaque_rgb() {
  static std::vector<uint8_t> rgb;
  rgb.resize(static_cast<size_t>(buffer_width) * buffer_height * 3);
  for (size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
    // Drops the fourth byte (alpha) of each pixel; rows keep their bottom-up order.
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = buffer[i * 4 + c];
  }
  return rgb.data();
}

}  // namespace

bool offscreen_write_png(const char* path) {
  return write_png(path, opaque_rgb(), buffer_width, buffer_height, 3, true);
}

bool offscreen_encode_png(std::vector<uint8_t>& png) {
  return encode_png(png, opaque_rgb(), buffer_width, buffer_height, 3, true);
}

void offscreen_close() {
  if (context == nullptr) return;
  glDeleteLists(bevel_cube_list, 1);
  OSMesaDestroyContext(context);
  context = nullptr;
  buffer.clear();
  buffer.shrink_to_fit();
}
