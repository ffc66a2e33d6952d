#pragma once
// What the scenes share: the bevelled cube, the one pseudo-random generator,
// the upload of an embedded picture into a texture, and the shared textures.
#include <GL/gl.h>

#include <cmath>
#include <cstdint>

// Display list of the bevelled cube spanning -1..1 on every axis: 6 inset
// faces, 12 bevel strips and 8 corner triangles, flat normals, no colour.
extern GLuint bevel_cube_list;
void build_bevel_cube();

// Shared linear congruential generator (state starts at 1, never reseeded):
// state = state * 214013 + 2531011, result bits 16..30, 0..32767.
int demo_rand();
// The generator's state, for tests that need to see how many draws were made.
uint32_t demo_rand_state();

// Turns the raw RGB picture `asset_id` (its size from the asset table, first
// row at t = 0) into a linear-filtered texture, leaving it bound. A picture
// whose bytes do not match its size is not uploaded (the texture stays empty)
// and said on stderr in one line.
void load_asset_texture(int asset_id, GLuint* texture);

// The flower picture (asset 131): made by the fractal morph's start-up (so its
// upload keeps its place in the start-up order) and drawn by the cube star too.
extern GLuint flower_texture;

// The rim of the funnel that the plasma tunnel and the cube star look into:
// steps of 2 pi / 14 from angle 0 while the angle stays below 2 pi + 0.01, so
// the 15th rim vertex repeats the first and closes the fan.
constexpr double funnel_rim_step = 0.4487989505128276;
constexpr double funnel_rim_end = 6.293185307179586;

// A rotation axis handed to the GL.
struct Axis {
  GLfloat x, y, z;
};

// glRotatef about an axis that wanders with the clock, axis_at(t). Where the
// wandering axis passes through zero the GL cannot take a direction from it and
// drops the turn for that one frame, so the shape would jump; there the
// direction it arrives from (its value a moment earlier) keeps the motion
// continuous. Every other frame turns about axis_at(t) exactly.
template <typename AxisAt>
void rotate_about_moving_axis(GLfloat degrees, double t, const AxisAt& axis_at) {
  constexpr double vanishing_length = 1e-4;  // the GL skips axes this short
  constexpr double look_back = 1e-2;         // radians of the clock's angle
  Axis a = axis_at(t);
  if (std::sqrt(static_cast<double>(a.x) * a.x + static_cast<double>(a.y) * a.y +
                static_cast<double>(a.z) * a.z) <= vanishing_length) {
    a = axis_at(t - look_back);
  }
  glRotatef(degrees, a.x, a.y, a.z);
}
