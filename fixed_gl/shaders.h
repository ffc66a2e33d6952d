#pragma once
// The layer's shaders, one small program per combination of the states that
// change what a vertex's colour is made of. Programs are made on first use
// and kept for the context's life.
#include <cstdint>

#include "fixed_gl/es2.h"

// Attribute locations shared by every program (bound before linking).
enum Attribute : GLuint { attribute_eye = 0, attribute_normal = 1, attribute_colour = 2, attribute_tex = 3 };

struct ShaderKey {
  bool lighting;
  bool texture;
  bool normalize;
  uint8_t light_count;  // enabled lights, in light-number order
  uint8_t tracking;     // ColourTracking bits (state.h), with lighting only
};

// The program for `key` with every uniform current (the projection, the
// lights, the material), made current with glUseProgram. 0 when it cannot be
// compiled (the reason goes to stderr once).
GLuint use_program_for(const ShaderKey& key);
// The key the current state asks for.
ShaderKey current_shader_key();
// Compiles the programs of every key the show's states can form.
void prepare_all_programs();
// Forgets every program (the context is going away or has gone).
void release_programs();
