#pragma once
// Probes for the offscreen scene tests: drawing one scene at a chosen clock and
// fade, reading back colour and eye-space depth, projecting scene points to the
// window, tracing where every bevelled cube of a frame lands, and a copy of the
// shared generator.
//
// The host starts up once per process, so everything a test sets up (the clock,
// the scenes' own state, the shared generator) carries into the next test.
// Every probe therefore activates the scene it draws itself.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <vector>

#include "platform/offscreen/offscreen_host.h"
#include "runtime/demo_state.h"
#include "runtime/render_resources.h"

constexpr int frame_width = 400;
constexpr int frame_height = 300;

// A scene, named by its draw; the probes draw it as the show's frame does
// (the scene's draw, then the fade veil over it).
using SceneDraw = void (*)();

// Opens the offscreen host (once per process) at the probes' frame size.
bool open_host();
// The shared generator's state right after the host's start-up, whatever the
// tests that ran before in this process drew from it since.
uint32_t generator_state_after_start_up();

// Starts the scene at `ms` as a switch to it does (its start: its own clock,
// its particles) and runs its activation on a frame of its own there, so that
// the next frames are cleared with the scene's own clear colour. Also makes
// the timeline path switch (and activate) again on its next frame.
void activate_scene(SceneDraw draw, uint32_t ms);
// One frame of the scene, already active, at `ms` with `fade`: clear, draw
// and veil, finish. No step runs: what the scene carries stays as it is.
void draw_scene(SceneDraw draw, uint32_t ms, float fade);

struct Rgb {
  int r, g, b;
};
// Colour of pixel (x, y) of the last frame, y counted from the bottom.
Rgb pixel(int x, int y);
int brightest_byte();
// Pixels of the last frame whose brightest byte exceeds `level`.
int pixels_above(int level);
// A copy of the last frame's colours (RGBA rows, bottom first), to compare frames.
std::vector<uint8_t> copy_frame();

// Eye-space z of the nearest surface at pixel (x, y) of the last frame
// (negative in front of the eye); the far plane where nothing was drawn.
double eye_depth(int x, int y);
// True where the last frame left the depth buffer at its clear value.
bool nothing_drawn_at(int x, int y);

struct Vec3 {
  double x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(double s, Vec3 v);
double dot(Vec3 a, Vec3 b);
double length(Vec3 v);
// A half-turn about `axis` (any length, not zero), as glRotatef(180, axis) makes it.
Vec3 half_turn(Vec3 axis, Vec3 v);

// Window position (x, y from the bottom-left, in pixels) of an eye-space point
// under the host's projection; `depth` is the window depth 0..1.
struct WindowPoint {
  double x, y, depth;
  bool inside() const;
  int px() const;
  int py() const;
};
WindowPoint project_eye(Vec3 eye);

// Where one call of bevel_cube_list put the cube's centre, in eye space, with
// the lit colour a point there got (RGBA, clamped to 0..1).
struct CubeMark {
  Vec3 centre;
  float colour[4];
};
struct FrameTrace {
  std::vector<CubeMark> cubes;  // in the order the scene called the list
  int polygons;                 // other polygons the frame emitted (after clipping)
  std::vector<std::vector<Vec3>> polygon_vertices;  // their eye-space vertices
};
// Draws one frame of the (active) scene at `ms` in feedback mode, with the cube
// list standing in for a marker and a projection wide enough that nothing is
// clipped. Restores the list and the projection afterwards.
FrameTrace trace_frame(SceneDraw draw, uint32_t ms, float fade);

// Texture content of the bound 2-D texture, RGB rows, level 0.
std::vector<uint8_t> bound_texture_rgb(int width, int height);
// Replaces the whole of `texture` (width x height RGB) with `rgb`.
void fill_texture(GLuint texture, int width, int height, const uint8_t* rgb);

// One frame at `ms` through the show's own frame path, as though another scene
// had been shown before it: the step due at `ms` (the last one at or before
// it) runs alone, after the timeline's switch to its scene and the scene's
// start, and the frame's draw activates the scene.
void render_activation_at(uint32_t ms);

// Colour at a window point.
Rgb pixel_at(const WindowPoint& w);

// Window position of the point (x, y, z) of the frame that `place` builds with
// GL matrix calls from the identity modelview, under the host's projection.
template <typename Place>
WindowPoint project(Place place, double x, double y, double z) {
  GLdouble modelview[16];
  GLdouble projection[16];
  GLint viewport[4];
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  place();
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glPopMatrix();
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  WindowPoint w{};
  gluProject(x, y, z, modelview, projection, viewport, &w.x, &w.y, &w.depth);
  return w;
}

// The shared generator's rule, started from its current state, to foretell
// what a scene will draw.
struct RandCopy {
  uint32_t state = demo_rand_state();
  int next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fffu);
  }
};
