// Switches, fragment state, textures, clearing and queries; the layer's start.
#include "fixed_gl/internal.h"
#include "fixed_gl/lists.h"
#include "fixed_gl/shaders.h"
#include "fixed_gl/state.h"

FixedState fgl_state;

namespace {

constexpr GLenum gl_clamp = 0x2900;
// Whether the last fgl_start got the batch going; fgl_start stops a running layer first, and
// fgl_stop clears it.
bool started = false;  // OpenGL 1.1's clamp: ES 2 clamps to the edge

// An ES 2 switch mirrored in `mirror`: a change ends the batch.
void set_es2_switch(bool& mirror, GLenum cap, bool on) {
  // An unchanged value returns before flushing, so repeated enables keep the batch whole; the
  // flush comes before the mirror changes so batched vertices draw under the old switch.
  if (mirror == on) return;
  batch_flush();
  mirror = on;
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}

// A switch that changes which shader draws: a change ends the batch.
void set_shader_switch(bool& mirror, bool on) {
  // shader_state_changed runs before the mirror changes, so whatever it does sees the state the
  // batch was collected under.
  if (mirror == on) return;
  shader_state_changed();
  mirror = on;
}

void set_switch(GLenum cap, bool on) {
  FixedState& s = fgl_state;
  // Light switches are a range of enums, so they are matched before the switch: GL_LIGHT0 + 3
  // toggles lights[3].
  if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + max_lights) {
    set_shader_switch(s.lights[cap - GL_LIGHT0].enabled, on);
    return;
  }
  switch (cap) {
    case GL_LIGHTING: set_shader_switch(s.lighting, on); break;
    case GL_NORMALIZE: set_shader_switch(s.normalize, on); break;
    case GL_TEXTURE_2D: set_shader_switch(s.texture_2d, on); break;
    case GL_COLOR_MATERIAL:
      if (s.colour_material != on) {
        shader_state_changed();
        s.colour_material = on;
        // Called after the flag is set, so colour_material_switched sees the new value.
        colour_material_switched(on);
      }
      break;
    case GL_DEPTH_TEST: set_es2_switch(s.depth_test, GL_DEPTH_TEST, on); break;
    case GL_BLEND: set_es2_switch(s.blend, GL_BLEND, on); break;
    case GL_CULL_FACE: set_es2_switch(s.cull_face, GL_CULL_FACE, on); break;
    // Only stored for the evaluators; changing it neither ends the batch nor reaches ES 2.
    case GL_AUTO_NORMAL: s.auto_normal = on; break;
    default: set_evaluator_switch(cap, on); break;  // anything else is not kept
  }
}

// OpenGL 1.1 also takes a component count as the internal format, which ES 2 rejects: 3 becomes
// GL_RGB, 4 GL_RGBA, and any enum passes through unchanged.
GLenum es2_internal_format(GLint internal_format) {
  if (internal_format == 3) return GL_RGB;
  if (internal_format == 4) return GL_RGBA;
  return static_cast<GLenum>(internal_format);
}

}  // namespace

void reset_fixed_state() {
  FixedState& s = fgl_state;
  // Value-initialising zeroes every field, so only OpenGL's non-zero initial values are written
  // after it.
  s = FixedState{};
  s.colour[0] = s.colour[1] = s.colour[2] = s.colour[3] = 1.0f;
  s.normal[2] = 1.0f;
  s.matrix_mode = GL_MODELVIEW;
  s.modelview[0] = mat4_identity();
  s.projection[0] = mat4_identity();
  // Marked stale so the normal matrix is worked out from the identity modelview on first use.
  s.normals_stale = true;
  for (int i = 0; i < max_lights; ++i) {
    Light& l = s.lights[i];
    l.ambient[3] = 1.0f;
    // Light 0 is white, the others black (OpenGL's initial values).
    const float d = i == 0 ? 1.0f : 0.0f;
    l.diffuse[0] = l.diffuse[1] = l.diffuse[2] = d;
    l.diffuse[3] = 1.0f;
    l.specular[0] = l.specular[1] = l.specular[2] = d;
    l.specular[3] = 1.0f;
    // Position (0, 0, 1, 0): w stays 0, so each light starts directional along +z.
    l.position[2] = 1.0f;
    l.spot_direction[2] = -1.0f;
    l.spot_cutoff = 180.0f;
    l.attenuation[0] = 1.0f;
  }
  Material& m = s.material;
  m.ambient[0] = m.ambient[1] = m.ambient[2] = 0.2f;
  m.ambient[3] = 1.0f;
  m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = 0.8f;
  m.diffuse[3] = 1.0f;
  m.specular[3] = 1.0f;
  m.emission[3] = 1.0f;
  s.scene_ambient[0] = s.scene_ambient[1] = s.scene_ambient[2] = 0.2f;
  s.scene_ambient[3] = 1.0f;
  s.colour_material_mode = GL_AMBIENT_AND_DIFFUSE;
  s.blend_source = GL_ONE;
  s.blend_destination = GL_ZERO;
  s.shade_model = GL_SMOOTH;
  s.polygon_mode[0] = s.polygon_mode[1] = GL_FILL;
}

extern "C" {

GLboolean fgl_start(void) {
  if (started) fgl_stop();
  // Errors left by the host are not the layer's: batch_start checks its own.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  reset_fixed_state();
  reset_lists();
  reset_evaluators();
  // Programs from an earlier context are dropped, so use_program_for builds new ones in this one.
  release_programs();
  // ES 2 starts where OpenGL 1.1 starts, except for what is set here.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_LESS);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  // These match the values reset_fixed_state mirrors, so the equality tests in set_es2_switch and
  // fgl_blend_func agree with what ES 2 actually holds.
  glBlendFunc(GL_ONE, GL_ZERO);
  glActiveTexture(GL_TEXTURE0);
  // A failed batch_start leaves the layer unstarted and returns GL_FALSE.
  started = batch_start();
  return started ? GL_TRUE : GL_FALSE;
}

void fgl_stop(void) {
  batch_stop();
  release_programs();
  started = false;
}

unsigned long fgl_draw_count(void) { return batch_draw_count(); }

void fgl_enable(GLenum cap) {
  // A call can be both recorded into the list being compiled and applied now; list_executes
  // decides the second.
  if (list_compiling()) list_record_call(ListCall::enable, cap);
  if (list_executes()) set_switch(cap, true);
}

void fgl_disable(GLenum cap) {
  if (list_compiling()) list_record_call(ListCall::disable, cap);
  if (list_executes()) set_switch(cap, false);
}

// Only stored: ES 2 is not told and the batch is not ended.
void fgl_shade_model(GLenum mode) { fgl_state.shade_model = mode; }

void fgl_polygon_mode(GLenum face, GLenum mode) {
  // Entry 0 is the front face and entry 1 the back; GL_FRONT_AND_BACK sets both.
  if (face == GL_FRONT || face == GL_FRONT_AND_BACK) fgl_state.polygon_mode[0] = mode;
  if (face == GL_BACK || face == GL_FRONT_AND_BACK) fgl_state.polygon_mode[1] = mode;
}

void fgl_blend_func(GLenum source, GLenum destination) {
  FixedState& s = fgl_state;
  if (s.blend_source == source && s.blend_destination == destination) return;
  batch_flush();
  s.blend_source = source;
  s.blend_destination = destination;
  glBlendFunc(source, destination);
}

void fgl_gen_textures(GLsizei n, GLuint* textures) { glGenTextures(n, textures); }

void fgl_bind_texture(GLenum target, GLuint texture) {
  if (list_compiling()) list_record_call(ListCall::bind_texture, target, texture);
  // Targets other than GL_TEXTURE_2D are recorded but never applied; rebinding the bound name
  // changes nothing.
  if (!list_executes() || target != GL_TEXTURE_2D) return;
  if (fgl_state.bound_texture == texture) return;
  batch_flush();
  fgl_state.bound_texture = texture;
  glBindTexture(GL_TEXTURE_2D, texture);
}

void fgl_tex_parameteri(GLenum target, GLenum pname, GLint param) {
  // Flushes on every call, since the parameter may change the texture the batch is drawn with.
  batch_flush();
  if (param == static_cast<GLint>(gl_clamp)) param = GL_CLAMP_TO_EDGE;
  glTexParameteri(target, pname, param);
}

void fgl_tex_image_2d(GLenum target, GLint level, GLint internal_format, GLsizei width,
                      GLsizei height, GLint border, GLenum format, GLenum type,
                      const GLvoid* pixels) {
  // A bordered image is dropped without upload or error.
  if (border != 0) return;  // ES 2 has no texture borders
  batch_flush();
  glTexImage2D(target, level, static_cast<GLint>(es2_internal_format(internal_format)), width,
               height, 0, format, type, pixels);
}

void fgl_clear(GLbitfield mask) {
  batch_flush();
  // Only bits ES 2 knows are passed on; any other bit in the mask is ignored.
  glClear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
}

void fgl_clear_color(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
  FixedState& s = fgl_state;
  s.clear_colour[0] = r;
  s.clear_colour[1] = g;
  s.clear_colour[2] = b;
  s.clear_colour[3] = a;
  // Sent at once without a flush: fgl_clear flushes before it clears.
  glClearColor(r, g, b, a);
}

void fgl_clear_depth(GLclampd depth) { glClearDepthf(static_cast<GLfloat>(depth)); }

void fgl_viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  batch_flush();
  glViewport(x, y, width, height);
}

void fgl_flush(void) {
  batch_flush();
  glFlush();
}

void fgl_finish(void) {
  batch_flush();
  glFinish();
}

GLenum fgl_get_error(void) { return glGetError(); }

const GLubyte* fgl_get_string(GLenum name) { return glGetString(name); }

void fgl_get_integerv(GLenum pname, GLint* params) { glGetIntegerv(pname, params); }

void fgl_get_floatv(GLenum pname, GLfloat* params) { glGetFloatv(pname, params); }

}  // extern "C"
