#pragma once
// The layer's shaders, one small program per combination of the states that
// change what a vertex's colour is made of. Programs are made on first use
// and kept for the context's life.
#include <cstdint>

#include "fixed_gl/es2.h"

// Attribute locations shared by every program (bound before linking).
enum Attribute : GLuint { attribute_eye = 0, attribute_normal = 1, attribute_colour = 2, attribute_tex = 3 };

// What the enabled lights need of the vertex stage, any light at all.
enum LightKinds : uint8_t {
  light_positional = 1,   // a light with w != 0
  light_directional = 2,  // a light with w == 0
  light_attenuated = 4,   // a positional light with attenuation other than (1, 0, 0)
  light_spot = 8,         // a positional light with a cut-off under 180 degrees
};

struct ShaderKey {
  bool lighting;
  bool texture;
  bool normalize;
  uint8_t light_count;  // enabled lights, in light-number order
  uint8_t tracking;     // ColourTracking bits (state.h), with lighting only
  uint8_t light_kinds;  // LightKinds bits, with lighting only
};

// The vertex attributes that `key`'s program reads besides the eye-space
// position (which every program reads).
struct AttributesRead {
  bool normal;
  bool colour;
  bool tex;
};
AttributesRead attributes_read(const ShaderKey& key);

// The program for `key` with every uniform current (the projection, the
// lights, the material), made current with glUseProgram. 0 when it cannot be
// compiled (the reason goes to stderr once).
GLuint use_program_for(const ShaderKey& key);
// The key the current state asks for.
ShaderKey current_shader_key();
// Forgets every program (the context is going away or has gone).
void release_programs();
