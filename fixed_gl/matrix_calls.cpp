// The matrix stacks and gluPerspective.
#include "fixed_gl/internal.h"
#include "fixed_gl/lists.h"
#include "fixed_gl/state.h"

namespace {

bool on_projection() { return fgl_state.matrix_mode == GL_PROJECTION; }

Mat4& current_matrix() {
  FixedState& s = fgl_state;
  return on_projection() ? s.projection[s.projection_top] : s.modelview[s.modelview_top];
}

// Before the current matrix changes: the projection is a shader input (the
// batch drawn so far keeps the old one); the modelview is applied to vertices
// as they come, so it only makes the normal matrix stale.
void before_matrix_change() {
  end_quad_group();
  if (on_projection()) {
    shader_state_changed();
  } else {
    fgl_state.normals_stale = true;
  }
}

bool record(ListCall call, const float* f = nullptr, int n = 0) {
  if (list_compiling()) list_record_call(call, 0, 0, f, n);
  return list_executes();
}

}  // namespace

const NormalMatrix& current_normal_matrix() {
  FixedState& s = fgl_state;
  if (s.normals_stale) {
    s.normals = normal_matrix(s.modelview[s.modelview_top]);
    s.normals_stale = false;
  }
  return s.normals;
}

extern "C" {

void fgl_matrix_mode(GLenum mode) {
  if (mode == GL_MODELVIEW || mode == GL_PROJECTION) fgl_state.matrix_mode = mode;
}

void fgl_load_identity(void) {
  if (!record(ListCall::load_identity)) return;
  before_matrix_change();
  current_matrix() = mat4_identity();
}

void fgl_push_matrix(void) {
  if (!record(ListCall::push_matrix)) return;
  end_quad_group();
  FixedState& s = fgl_state;
  if (on_projection()) {
    if (s.projection_top + 1 >= projection_depth) return;  // stack overflow: ignored
    s.projection[s.projection_top + 1] = s.projection[s.projection_top];
    ++s.projection_top;
  } else {
    if (s.modelview_top + 1 >= modelview_depth) return;
    s.modelview[s.modelview_top + 1] = s.modelview[s.modelview_top];
    ++s.modelview_top;
  }
}

void fgl_pop_matrix(void) {
  if (!record(ListCall::pop_matrix)) return;
  end_quad_group();
  FixedState& s = fgl_state;
  if (on_projection()) {
    if (s.projection_top == 0) return;  // stack underflow: ignored
    shader_state_changed();
    --s.projection_top;
  } else {
    if (s.modelview_top == 0) return;
    s.normals_stale = true;
    --s.modelview_top;
  }
}

void fgl_translatef(GLfloat x, GLfloat y, GLfloat z) {
  const float f[3] = {x, y, z};
  if (!record(ListCall::translate, f, 3)) return;
  // A translation leaves the normal matrix as it is.
  end_quad_group();
  if (on_projection()) shader_state_changed();
  mat4_translate(current_matrix(), x, y, z);
}

void fgl_rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
  const float f[4] = {angle, x, y, z};
  if (!record(ListCall::rotate, f, 4)) return;
  before_matrix_change();
  mat4_rotate(current_matrix(), angle, x, y, z);
}

void fgl_scalef(GLfloat x, GLfloat y, GLfloat z) {
  const float f[3] = {x, y, z};
  if (!record(ListCall::scale, f, 3)) return;
  before_matrix_change();
  mat4_scale(current_matrix(), x, y, z);
}

void fgl_glu_perspective(GLdouble fovy, GLdouble aspect, GLdouble z_near, GLdouble z_far) {
  before_matrix_change();
  mat4_perspective(current_matrix(), fovy, aspect, z_near, z_far);
}

}  // extern "C"
