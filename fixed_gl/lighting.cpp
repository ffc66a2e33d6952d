// Lights, materials and colour material.
#include <cstring>

#include "fixed_gl/internal.h"
#include "fixed_gl/lists.h"
#include "fixed_gl/state.h"

namespace {

void copy4(float* to, const float* from) { std::memcpy(to, from, 4 * sizeof(float)); }

// The material colours that follow the current colour in `mode`.
void copy_colour_to_material(GLenum mode) {
  Material& m = fgl_state.material;
  const float* c = fgl_state.colour;
  switch (mode) {
    case GL_AMBIENT: copy4(m.ambient, c); break;
    case GL_DIFFUSE: copy4(m.diffuse, c); break;
    case GL_SPECULAR: copy4(m.specular, c); break;
    case GL_EMISSION: copy4(m.emission, c); break;
    case GL_AMBIENT_AND_DIFFUSE:
      copy4(m.ambient, c);
      copy4(m.diffuse, c);
      break;
    default: break;
  }
}

}  // namespace

// While colour material is on, the tracked material colours are the current
// colour of each vertex; when it goes off they keep the last one.
void colour_material_switched(bool on) {
  if (!on) copy_colour_to_material(fgl_state.colour_material_mode);
}

extern "C" {

void fgl_lightfv(GLenum light, GLenum pname, const GLfloat* p) {
  if (light < GL_LIGHT0 || light >= GL_LIGHT0 + max_lights) return;
  // Drawn so far with the light as it was.
  shader_state_changed();
  Light& l = fgl_state.lights[light - GL_LIGHT0];
  const Mat4& mv = current_modelview();
  switch (pname) {
    case GL_AMBIENT: copy4(l.ambient, p); break;
    case GL_DIFFUSE: copy4(l.diffuse, p); break;
    case GL_SPECULAR: copy4(l.specular, p); break;
    case GL_POSITION: transform_vec4(mv, p, l.position); break;
    case GL_SPOT_DIRECTION: {
      // A direction: the upper 3 x 3 of the modelview.
      const float d[4] = {p[0], p[1], p[2], 0.0f};
      float eye[4];
      transform_vec4(mv, d, eye);
      std::memcpy(l.spot_direction, eye, sizeof l.spot_direction);
      break;
    }
    case GL_SPOT_EXPONENT: l.spot_exponent = p[0]; break;
    case GL_SPOT_CUTOFF: l.spot_cutoff = p[0]; break;
    case GL_CONSTANT_ATTENUATION: l.attenuation[0] = p[0]; break;
    case GL_LINEAR_ATTENUATION: l.attenuation[1] = p[0]; break;
    case GL_QUADRATIC_ATTENUATION: l.attenuation[2] = p[0]; break;
    default: return;
  }
}

void fgl_materialf(GLenum face, GLenum pname, GLfloat param) {
  const float p[4] = {param, 0.0f, 0.0f, 0.0f};
  fgl_materialfv(face, pname, p);
}

void fgl_materialfv(GLenum face, GLenum pname, const GLfloat* p) {
  if (list_compiling()) {
    list_record_call(ListCall::material, face, pname, p, pname == GL_SHININESS ? 1 : 4);
  }
  if (!list_executes()) return;
  if (face != GL_FRONT && face != GL_FRONT_AND_BACK) return;  // back materials are not kept
  shader_state_changed();
  Material& m = fgl_state.material;
  switch (pname) {
    case GL_AMBIENT: copy4(m.ambient, p); break;
    case GL_DIFFUSE: copy4(m.diffuse, p); break;
    case GL_SPECULAR: copy4(m.specular, p); break;
    case GL_EMISSION: copy4(m.emission, p); break;
    case GL_SHININESS: m.shininess = p[0] < 0.0f ? 0.0f : (p[0] > 128.0f ? 128.0f : p[0]); break;
    case GL_AMBIENT_AND_DIFFUSE:
      copy4(m.ambient, p);
      copy4(m.diffuse, p);
      break;
    default: return;
  }
}

void fgl_color_material(GLenum face, GLenum mode) {
  if (list_compiling()) list_record_call(ListCall::colour_material, face, mode);
  if (!list_executes()) return;
  FixedState& s = fgl_state;
  if (mode == s.colour_material_mode) return;
  if (s.colour_material) {
    shader_state_changed();
    copy_colour_to_material(s.colour_material_mode);
  }
  s.colour_material_mode = mode;
}

}  // extern "C"
