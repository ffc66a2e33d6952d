// Immediate mode: the current vertex attributes and glBegin/glEnd.
#include "fixed_gl/assembly.h"
#include "fixed_gl/lists.h"
#include "fixed_gl/state.h"

namespace {

struct BatchSink {
  bool has_room(int v, int i) { return batch_has_room(v, i); }
  uint16_t push(const BatchVertex& v) {
    const uint16_t n = batch_vertex_count();
    *batch_append_vertices(1) = v;
    return n;
  }
  const BatchVertex& get(uint16_t n) { return batch_vertex(n); }
  void triangle(uint16_t a, uint16_t b, uint16_t c) { batch_append_triangle(a, b, c); }
  void restart() { batch_flush(); }
};

PrimitiveAssembler<BatchVertex> assembler;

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
  assembler.add(sink, v);
}

void begin_primitive(GLenum mode) {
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
