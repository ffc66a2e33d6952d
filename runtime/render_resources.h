#pragma once
// What the scenes share: the bevelled cube, the one pseudo-random generator,
// the upload of an embedded picture into a texture, and the scenes' start-up.
#include <GL/gl.h>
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

// Turns raw RGB asset `asset_id` (width x height, first row at t = 0) into a
// linear-filtered texture, leaving it bound.
void load_asset_texture(int asset_id, int width, int height, GLuint* texture);

// The scenes' start-up initialisations in their fixed order, then GL_NORMALIZE.
void init_scenes();
