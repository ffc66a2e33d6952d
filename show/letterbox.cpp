#include "show/letterbox.h"

#include <GL/gl.h>

#include "show/frame.h"

namespace {

// The framebuffer values are the same in ARB_framebuffer_object (and GL 3.0)
// and in the EXT pair framebuffer_object plus framebuffer_blit.
constexpr GLenum gl_framebuffer = 0x8D40;
constexpr GLenum gl_read_framebuffer = 0x8CA8;
constexpr GLenum gl_draw_framebuffer = 0x8CA9;
constexpr GLenum gl_renderbuffer = 0x8D41;
constexpr GLenum gl_colour_attachment0 = 0x8CE0;
constexpr GLenum gl_depth_attachment = 0x8D00;
constexpr GLenum gl_framebuffer_complete = 0x8CD5;
constexpr GLenum gl_rgba8 = 0x8058;
constexpr GLenum gl_depth_component24 = 0x81A6;
constexpr GLenum gl_draw_framebuffer_binding = 0x8CA6;

FramebufferCalls gl{};
bool active = false;
GLuint framebuffer = 0;
GLuint colour_buffer = 0;
GLuint depth_buffer = 0;
int32_t frame_width = 0;
int32_t frame_height = 0;
LetterboxRect screen_rect{0, 0, 0, 0};
int32_t screen_width = 0;
int32_t screen_height = 0;
GLint window_framebuffer = 0;  // what the window draws to: 0 for the platforms' own windows

void delete_objects() {
  if (gl.bind_framebuffer != nullptr)
    gl.bind_framebuffer(gl_framebuffer, static_cast<GLuint>(window_framebuffer));
  if (framebuffer != 0) gl.delete_framebuffers(1, &framebuffer);
  if (colour_buffer != 0) gl.delete_renderbuffers(1, &colour_buffer);
  if (depth_buffer != 0) gl.delete_renderbuffers(1, &depth_buffer);
  framebuffer = colour_buffer = depth_buffer = 0;
}

GLuint make_renderbuffer(GLenum format, GLenum attachment) {
  GLuint buffer = 0;
  gl.gen_renderbuffers(1, &buffer);
  gl.bind_renderbuffer(gl_renderbuffer, buffer);
  gl.renderbuffer_storage(gl_renderbuffer, format, frame_width, frame_height);
  gl.framebuffer_renderbuffer(gl_framebuffer, attachment, gl_renderbuffer, buffer);
  gl.bind_renderbuffer(gl_renderbuffer, 0);
  return buffer;
}

}  // namespace

LetterboxRect letterbox_rect(int32_t frame_w, int32_t frame_h, int32_t screen_w, int32_t screen_h) {
  const int64_t fw = frame_w < 1 ? 1 : frame_w;
  const int64_t fh = frame_h < 1 ? 1 : frame_h;
  const int64_t sw = screen_w < 1 ? 1 : screen_w;
  const int64_t sh = screen_h < 1 ? 1 : screen_h;
  int64_t width = sw;
  int64_t height = sh;
  if (sw * fh > sh * fw) {
    width = (sh * fw + fh / 2) / fh;  // wider screen: full height, bars at the sides
  } else {
    height = (sw * fh + fw / 2) / fw;  // narrower (or the same shape): full width
  }
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  return {static_cast<int32_t>((sw - width) / 2), static_cast<int32_t>((sh - height) / 2),
          static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

bool letterbox_open(const FramebufferCalls& calls, int32_t frame_w, int32_t frame_h) {
  if (active) letterbox_close();
  if (frame_w < 1 || frame_h < 1) return false;
  gl = calls;
  frame_width = frame_w;
  frame_height = frame_h;
  // Where the window's drawing goes today; 0 unless the host is itself a framebuffer.
  glGetIntegerv(gl_draw_framebuffer_binding, &window_framebuffer);
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }  // errors left by earlier calls are not this set-up's
  gl.gen_framebuffers(1, &framebuffer);
  gl.bind_framebuffer(gl_framebuffer, framebuffer);
  colour_buffer = make_renderbuffer(gl_rgba8, gl_colour_attachment0);
  depth_buffer = make_renderbuffer(gl_depth_component24, gl_depth_attachment);
  if (gl.check_framebuffer_status(gl_framebuffer) != gl_framebuffer_complete ||
      glGetError() != GL_NO_ERROR) {
    delete_objects();
    return false;
  }
  active = true;
  letterbox_set_screen(frame_w, frame_h);
  // The scenes see a display of the chosen size, whatever the window's size.
  reshape_view(frame_width, frame_height);
  gl.bind_framebuffer(gl_framebuffer, static_cast<GLuint>(window_framebuffer));
  return true;
}

bool letterbox_active() { return active; }

void letterbox_set_screen(int32_t width, int32_t height) {
  screen_width = width < 1 ? 1 : width;
  screen_height = height < 1 ? 1 : height;
  screen_rect = letterbox_rect(frame_width, frame_height, screen_width, screen_height);
}

LetterboxRect letterbox_screen_rect() { return screen_rect; }

void letterbox_begin_frame() {
  if (!active) return;
  // The viewport is the frame's from letterbox_open on: the blit needs none.
  gl.bind_framebuffer(gl_framebuffer, framebuffer);
}

void letterbox_end_frame() {
  if (!active) return;
  gl.bind_framebuffer(gl_read_framebuffer, framebuffer);
  gl.bind_framebuffer(gl_draw_framebuffer, static_cast<GLuint>(window_framebuffer));
  // The bars: the whole window is cleared to black, then the frame covers its
  // rectangle. The scenes' clear colour is theirs and goes back as it was.
  GLfloat scene_clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, scene_clear);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(scene_clear[0], scene_clear[1], scene_clear[2], scene_clear[3]);
  const LetterboxRect& r = screen_rect;
  // Same size: a plain copy; scaled: filtered, so the picture stays smooth.
  const GLenum filter = r.width == frame_width && r.height == frame_height ? GL_NEAREST : GL_LINEAR;
  gl.blit_framebuffer(0, 0, frame_width, frame_height, r.x, r.y, r.x + r.width, r.y + r.height,
                      GL_COLOR_BUFFER_BIT, filter);
  gl.bind_framebuffer(gl_framebuffer, static_cast<GLuint>(window_framebuffer));
}

void letterbox_close() {
  if (!active) return;
  delete_objects();
  active = false;
  reshape_view(screen_width, screen_height);
}

void letterbox_fit(const FramebufferCalls* calls, bool fullscreen, int32_t chosen_width,
                   int32_t chosen_height, int32_t width, int32_t height,
                   void (*reshape)(int32_t width, int32_t height)) {
  const bool other_size = width != chosen_width || height != chosen_height;
  if (fullscreen && other_size &&
      (letterbox_active() || (calls != nullptr && letterbox_open(*calls, chosen_width, chosen_height)))) {
    letterbox_set_screen(width, height);
    return;
  }
  letterbox_close();
  reshape(width, height);
}

void letterbox_draw_frame(void (*draw)()) {
  letterbox_begin_frame();
  draw();
  letterbox_end_frame();
}
