#pragma once
// Display lists (lists.cpp): while a list is being compiled, the calls that a
// list records report here first; list_records() says whether the call is
// recorded, and list_executes() whether it also runs now.
#include <cstdint>

#include "fixed_gl/es2.h"

bool list_compiling();
// True when the call should run now as well (not compiling, or compiling
// with GL_COMPILE_AND_EXECUTE).
bool list_executes();

// The recorded calls other than the vertex data.
enum class ListCall : uint8_t {
  translate,
  rotate,
  scale,
  push_matrix,
  pop_matrix,
  load_identity,
  enable,
  disable,
  bind_texture,
  material,
  colour_material,
  call_list,
};
void list_record_call(ListCall call, GLenum e1 = 0, GLenum e2 = 0, const float* f = nullptr,
                      int float_count = 0);

void list_record_begin(GLenum mode);
void list_record_end();
void list_record_vertex(const float* position);
void list_record_normal(const float* normal);
void list_record_colour(const float* colour);
void list_record_tex(const float* tex);

void reset_lists();
