// Immediate mode: the current vertex attributes and glBegin/glEnd.
#include "fixed_gl/assembly.h"
#include "fixed_gl/internal.h"
#include "fixed_gl/lists.h"
#include "fixed_gl/state.h"

namespace {

struct BatchSink {
  bool has_room(int v, int i) { return batch_has_room(v, i); }
  uint16_t push(const BatchVertex& v) { return batch_push_vertex(v); }
  BatchVertex get(uint16_t n) { return batch_vertex(n); }
  void triangle(uint16_t a, uint16_t b, uint16_t c) { batch_append_triangle(a, b, c); }
  void restart() { batch_flush(); }
};

PrimitiveAssembler<BatchVertex> assembler;

// The immediate-mode quads drawn since the last point where Mesa would have
// drawn what it collected: their indices in the batch (six per quad, split
// along 0-2 as they come) and whether any vertex needs clipping.
struct QuadGroup {
  bool open;
  bool clipped;
  int first_index;
} quad_group;
bool quad_clipped_pending = false;  // of the quad being given

// Outside the clip volume -w..w on x, y or z, under the current projection.
bool needs_clipping(const float* eye) {
  const float p[4] = {eye[0], eye[1], eye[2], 1.0f};
  float clip[4];
  transform_vec4(fgl_state.projection[fgl_state.projection_top], p, clip);
  const float w = clip[3];
  return clip[0] < -w || clip[0] > w || clip[1] < -w || clip[1] > w || clip[2] < -w || clip[2] > w;
}

void set_colour(float r, float g, float b, float a) {
  const float c[4] = {r, g, b, a};
  if (list_compiling()) list_record_colour(c);
  if (!list_executes()) return;
  for (int k = 0; k < 4; ++k) fgl_state.colour[k] = c[k];
}

}  // namespace

// Used by display lists and evaluators: one vertex with explicit attributes,
// inside the current glBegin/glEnd.
void emit_vertex(const float* position, const float* normal, const float* colour,
                 const float* tex) {
  BatchVertex v;
  make_batch_vertex(v, position, normal, colour, tex);
  BatchSink sink;
  if (assembler.mode != GL_QUADS) {
    assembler.add(sink, v);
    return;
  }
  assembler.add(sink, v);  // may draw the batch first, which ends the group
  quad_clipped_pending = quad_clipped_pending || needs_clipping(v.eye);
  if (assembler.count % 4 == 0) {  // a quad is complete: its six indices are the latest
    if (!quad_group.open) quad_group = QuadGroup{true, false, batch_index_count() - 6};
    quad_group.clipped = quad_group.clipped || quad_clipped_pending;
    quad_clipped_pending = false;
  }
}

void end_quad_group() {
  if (!quad_group.open) return;
  quad_group.open = false;
  if (!quad_group.clipped) return;
  // (a, b, c) (a, c, d) become (a, b, d) (b, c, d).
  uint16_t* index = batch_indices() + quad_group.first_index;
  const int end = batch_index_count();
  for (int i = quad_group.first_index; i + 6 <= end; i += 6, index += 6) {
    const uint16_t a = index[0], b = index[1], c = index[2], d = index[5];
    index[0] = a;
    index[1] = b;
    index[2] = d;
    index[3] = b;
    index[4] = c;
    index[5] = d;
  }
}

void begin_primitive(GLenum mode) {
  if (mode != GL_QUADS) end_quad_group();
  quad_clipped_pending = false;
  fgl_state.in_primitive = true;
  assembler.begin(mode);
}

void end_primitive() { fgl_state.in_primitive = false; }

extern "C" {

void fgl_begin(GLenum mode) {
  if (list_compiling()) list_record_begin(mode);
  if (!list_executes()) return;
  begin_primitive(mode);
}

void fgl_end(void) {
  if (list_compiling()) list_record_end();
  if (!list_executes()) return;
  end_primitive();
}

void fgl_vertex3f(GLfloat x, GLfloat y, GLfloat z) {
  const float p[3] = {x, y, z};
  fgl_vertex3fv(p);
}

void fgl_vertex3fv(const GLfloat* p) {
  if (list_compiling()) list_record_vertex(p);
  if (!list_executes() || !fgl_state.in_primitive) return;
  const FixedState& s = fgl_state;
  emit_vertex(p, s.normal, s.colour, s.tex);
}

void fgl_normal3f(GLfloat x, GLfloat y, GLfloat z) {
  const float n[3] = {x, y, z};
  fgl_normal3fv(n);
}

void fgl_normal3fv(const GLfloat* n) {
  if (list_compiling()) list_record_normal(n);
  if (!list_executes()) return;
  for (int k = 0; k < 3; ++k) fgl_state.normal[k] = n[k];
}

void fgl_color3f(GLfloat r, GLfloat g, GLfloat b) { set_colour(r, g, b, 1.0f); }
void fgl_color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { set_colour(r, g, b, a); }
void fgl_color4fv(const GLfloat* v) { set_colour(v[0], v[1], v[2], v[3]); }
void fgl_color4ubv(const GLubyte* v) {
  set_colour(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
}

void fgl_tex_coord2f(GLfloat s, GLfloat t) {
  const float st[2] = {s, t};
  if (list_compiling()) list_record_tex(st);
  if (!list_executes()) return;
  fgl_state.tex[0] = s;
  fgl_state.tex[1] = t;
}

}  // extern "C"
