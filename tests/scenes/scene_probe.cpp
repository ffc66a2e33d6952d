/*
 * Tests draw a scene by its draw function, looked up in scene_table, through set_elapsed_ms and
 * draw_scene_frame. activate_scene and draw_scene end with finish_frame, which stores the frame's
 * depth so that eye_depth and nothing_drawn_at read that frame. trace_frame temporarily swaps
 * bevel_cube_list for a marker list and decodes feedback-mode output into eye-space cube centres
 * and polygons. The module-level depth buffer and the generator state captured at the first
 * open_host carry over from one call to the next, so open_host must come before any probe.
 */
#include "tests/scenes/scene_probe.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/offscreen/offscreen_host.h"
#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "show/frame.h"
#include "show/scene_table.h"

namespace {

// Reshape's projection: near 0.1 as a float, far 100.
const double near_plane = static_cast<double>(0.1f);
constexpr double far_plane = 100.0;

// Half the size of the cube the trace's orthographic projection keeps.
constexpr double trace_reach = 64.0;

// Depth of the last finished frame, one float per pixel with the bottom row first; it is empty
// until the first finish_frame, so the depth readers need a finished frame first.
std::vector<float> depth_buffer;

void read_depth() {
  depth_buffer.resize(static_cast<size_t>(frame_width) * frame_height);
  glReadPixels(0, 0, frame_width, frame_height, GL_DEPTH_COMPONENT, GL_FLOAT, depth_buffer.data());
}

// The table's row whose draw `draw` is; a draw of no row is a fault of the test.
SceneId scene_of(SceneDraw draw) {
  for (const SceneEntry& scene : scene_table) {
    if (scene.draw == draw) return scene.id;
  }
  // There is no SceneId to return for an unknown draw, so the process stops here instead of
  // drawing some other scene.
  std::fprintf(stderr, "scene_probe: a draw that is no scene's\n");
  std::abort();
}

void finish_frame() {
  // Waits for all drawing to complete so the depth read-back sees the whole frame.
  glFinish();
  read_depth();
}

}  // namespace

namespace {
uint32_t state_after_start_up = 0;
bool started_up = false;
}  // namespace

bool open_host() {
  if (!offscreen_open(frame_width, frame_height)) return false;
  // Only the first successful open records the state; later opens leave it alone, so it stays the
  // state right after start-up.
  if (!started_up) {  // the first open is the start-up
    started_up = true;
    state_after_start_up = demo_rand_state();
  }
  return true;
}

uint32_t generator_state_after_start_up() { return state_after_start_up; }

void activate_scene(SceneDraw draw, uint32_t ms) {
  // Forgetting the current scene makes the timeline path switch to a scene again on its next
  // frame.
  demo.current_scene = -1;
  demo.scene_changed = true;
  const SceneEntry& scene = scene_table[scene_of(draw)];
  if (scene.start != nullptr) scene.start(ms);
  set_elapsed_ms(ms);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The activation frame is drawn with fade 1.0f.
  draw_scene_frame(scene.id, 1.0f);
  finish_frame();
}

void draw_scene(SceneDraw draw, uint32_t ms, float fade) {
  set_elapsed_ms(ms);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  draw_scene_frame(scene_of(draw), fade);
  finish_frame();
}

Rgb pixel(int x, int y) {
  const uint8_t* p = offscreen_pixel(x, y);
  return {p[0], p[1], p[2]};
}

int brightest_byte() {
  const uint8_t* p = offscreen_pixels();
  int top = 0;
  for (int i = 0; i < frame_width * frame_height; ++i) {
    for (int c = 0; c < 3; ++c) top = p[i * 4 + c] > top ? p[i * 4 + c] : top;
  }
  return top;
}

int pixels_above(int level) {
  const uint8_t* p = offscreen_pixels();
  int count = 0;
  for (int i = 0; i < frame_width * frame_height; ++i) {
    if (p[i * 4] > level || p[i * 4 + 1] > level || p[i * 4 + 2] > level) ++count;
  }
  return count;
}

std::vector<uint8_t> copy_frame() {
  const uint8_t* p = offscreen_pixels();
  return std::vector<uint8_t>(p, p + static_cast<size_t>(frame_width) * frame_height * 4);
}

double eye_depth(int x, int y) {
  const double d = depth_buffer[static_cast<size_t>(y) * frame_width + x];
  // Inverts the perspective depth mapping: window depth 0 gives ndc -1 and eye z 2fn/(-2f) = -0.1,
  // the near plane; depth 1 gives -100, the far plane.
  const double ndc = 2.0 * d - 1.0;
  return 2.0 * far_plane * near_plane / (ndc * (far_plane - near_plane) - (far_plane + near_plane));
}

bool nothing_drawn_at(int x, int y) {
  // Exact comparison with 1.0f, the value glClear leaves when the depth clear value is 1.
  return depth_buffer[static_cast<size_t>(y) * frame_width + x] == 1.0f;
}

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(double s, Vec3 v) { return {s * v.x, s * v.y, s * v.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(Vec3 v) { return std::sqrt(dot(v, v)); }

Vec3 half_turn(Vec3 axis, Vec3 v) {
  const Vec3 a = (1.0 / length(axis)) * axis;
  // A 180-degree turn about unit a maps v to 2(a·v)a - v; for axis (0,0,2) and v (1,0,3) it gives
  // (-1,0,3).
  return (2.0 * dot(a, v)) * a - v;
}

bool WindowPoint::inside() const { return x >= 0 && y >= 0 && x < frame_width && y < frame_height; }
int WindowPoint::px() const { return static_cast<int>(std::floor(x)); }
int WindowPoint::py() const { return static_cast<int>(std::floor(y)); }

WindowPoint project_eye(Vec3 eye) {
  // The point is already in eye space, so the modelview is the identity.
  const GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GLdouble projection[16];
  GLint viewport[4];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  WindowPoint w{};
  gluProject(eye.x, eye.y, eye.z, identity, projection, viewport, &w.x, &w.y, &w.depth);
  return w;
}

FrameTrace trace_frame(SceneDraw draw, uint32_t ms, float fade) {
  // The marker: a pass-through token per call, then the cube's centre as a point.
  const GLuint cube_list = bevel_cube_list;
  const GLuint marker = glGenLists(1);
  glNewList(marker, GL_COMPILE);
  glPassThrough(1.0f);
  glBegin(GL_POINTS);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glEnd();
  glEndList();
  // Every call the scene makes to the cube list now emits a pass-through token followed by one
  // point at the cube's local origin.
  bevel_cube_list = marker;

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Eye-space points within 64 units on each axis survive clipping; a clipped marker point leaves
  // its mark at {0,0,0} with colour -1.
  glOrtho(-trace_reach, trace_reach, -trace_reach, trace_reach, -trace_reach, trace_reach);
  glMatrixMode(GL_MODELVIEW);

  static std::vector<GLfloat> feedback(1 << 20);
  glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D_COLOR, feedback.data());
  glRenderMode(GL_FEEDBACK);
  set_elapsed_ms(ms);
  draw_scene_frame(scene_of(draw), fade);
  // On feedback-buffer overflow this count is negative, so the loop below does not run and the
  // trace comes back empty.
  const GLint used = glRenderMode(GL_RENDER);

  bevel_cube_list = cube_list;
  glDeleteLists(marker, 1);
  // Restores the host's perspective projection for later frames and projections.
  reshape_view(frame_width, frame_height);

  // Window coordinates back to eye space under the orthographic projection.
  const auto eye_of = [](const GLfloat* v) {
    // Undoes viewport and orthographic mapping: x = 200 of 400 gives 0; window depth 0 gives z =
    // +64 and depth 1 gives -64.
    return Vec3{(v[0] / frame_width * 2.0 - 1.0) * trace_reach,
                (v[1] / frame_height * 2.0 - 1.0) * trace_reach, (1.0 - 2.0 * v[2]) * trace_reach};
  };
  constexpr int vertex_floats = 7;  // x, y, z, r, g, b, a
  FrameTrace trace{{}, 0, {}};
  bool marker_open = false;
  for (GLint i = 0; i < used;) {
    const auto token = static_cast<GLint>(feedback[i++]);
    if (token == GL_PASS_THROUGH_TOKEN) {
      // Skips the pass-through value.
      ++i;
      trace.cubes.push_back(CubeMark{{0, 0, 0}, {-1, -1, -1, -1}});
      marker_open = true;
    } else if (token == GL_POINT_TOKEN) {
      const GLfloat* v = &feedback[i];
      // Only the point that directly follows a marker token is a cube centre; other points are
      // skipped.
      if (marker_open) {
        CubeMark& mark = trace.cubes.back();
        mark.centre = eye_of(v);
        for (int c = 0; c < 4; ++c) mark.colour[c] = v[3 + c];
      }
      marker_open = false;
      // GL_3D_COLOR vertices in RGBA mode are seven floats.
      i += vertex_floats;
    } else if (token == GL_POLYGON_TOKEN) {
      const auto n = static_cast<GLint>(feedback[i++]);
      std::vector<Vec3> vertices;
      for (GLint k = 0; k < n; ++k) vertices.push_back(eye_of(&feedback[i + k * vertex_floats]));
      trace.polygon_vertices.push_back(vertices);
      ++trace.polygons;
      i += n * vertex_floats;
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      i += 2 * vertex_floats;
    } else {
      i += vertex_floats;  // bitmap and pixel tokens carry one vertex
    }
  }
  return trace;
}

std::vector<uint8_t> bound_texture_rgb(int width, int height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  // Restores the default pack alignment after reading tightly packed RGB rows.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return rgb;
}

void fill_texture(GLuint texture, int width, int height, const uint8_t* rgb) {
  glBindTexture(GL_TEXTURE_2D, texture);
  // Replaces the texels in place, so the texture keeps its name and its allocated size.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

void render_activation_at(uint32_t ms) {
  demo.current_scene = -1;
  restart_steps_at(ms);
  offscreen_render_at(ms);
}

// Truncation here matches px and py for the non-negative coordinates that inside accepts.
Rgb pixel_at(const WindowPoint& w) { return pixel(static_cast<int>(w.x), static_cast<int>(w.y)); }
