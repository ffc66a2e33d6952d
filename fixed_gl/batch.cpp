#include <cstddef>
#include <initializer_list>

#include "fixed_gl/internal.h"
#include "fixed_gl/shaders.h"
#include "fixed_gl/state.h"

namespace {

// The batch: vertices in eye space and the triangles over them, drawn with
// one glDrawElements. Fixed-size; the GL buffers are made once at their full
// size and only their used part is replaced per draw.
BatchVertex vertices[batch_vertex_capacity];
uint16_t indices[batch_index_capacity];
int vertex_count = 0;
int index_count = 0;

GLuint vertex_buffer = 0;
GLuint index_buffer = 0;
unsigned long draws = 0;

void point_attributes() {
  constexpr GLsizei stride = sizeof(BatchVertex);
  glVertexAttribPointer(attribute_eye, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(BatchVertex, eye)));
  glVertexAttribPointer(attribute_normal, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(BatchVertex, normal)));
  glVertexAttribPointer(attribute_colour, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(BatchVertex, colour)));
  glVertexAttribPointer(attribute_tex, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(BatchVertex, tex)));
  for (GLuint a : {attribute_eye, attribute_normal, attribute_colour, attribute_tex}) {
    glEnableVertexAttribArray(a);
  }
}

}  // namespace

bool batch_start() {
  vertex_count = 0;
  index_count = 0;
  draws = 0;
  glGenBuffers(1, &vertex_buffer);
  glGenBuffers(1, &index_buffer);
  if (vertex_buffer == 0 || index_buffer == 0) return false;
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof vertices, nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, nullptr, GL_STREAM_DRAW);
  point_attributes();
  return glGetError() == GL_NO_ERROR;
}

void batch_stop() {
  batch_flush();
  if (vertex_buffer != 0) glDeleteBuffers(1, &vertex_buffer);
  if (index_buffer != 0) glDeleteBuffers(1, &index_buffer);
  vertex_buffer = 0;
  index_buffer = 0;
}

void batch_flush() {
  end_quad_group();
  if (index_count == 0) {
    vertex_count = 0;
    return;
  }
  if (use_program_for(current_shader_key()) != 0) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertex_count * sizeof(BatchVertex)),
                    vertices);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(index_count * sizeof(uint16_t)), indices);
    glDrawElements(GL_TRIANGLES, index_count, GL_UNSIGNED_SHORT, nullptr);
    ++draws;
  }
  vertex_count = 0;
  index_count = 0;
}

void shader_state_changed() {
  batch_flush();
  ++fgl_state.shader_state_serial;
}

bool batch_has_room(int v, int i) {
  return vertex_count + v <= batch_vertex_capacity && index_count + i <= batch_index_capacity;
}

uint16_t batch_vertex_count() { return static_cast<uint16_t>(vertex_count); }

BatchVertex* batch_append_vertices(int count) {
  BatchVertex* first = vertices + vertex_count;
  vertex_count += count;
  return first;
}

void batch_append_triangle(uint16_t a, uint16_t b, uint16_t c) {
  uint16_t* out = indices + index_count;
  out[0] = a;
  out[1] = b;
  out[2] = c;
  index_count += 3;
}

uint16_t* batch_append_indices(int count) {
  uint16_t* first = indices + index_count;
  index_count += count;
  return first;
}

const BatchVertex& batch_vertex(uint16_t index) { return vertices[index]; }

int batch_index_count() { return index_count; }
uint16_t* batch_indices() { return indices; }

unsigned long batch_draw_count() { return draws; }

void make_batch_vertex(BatchVertex& out, const float* position, const float* normal,
                       const float* colour, const float* tex) {
  transform_point(current_modelview(), position, out.eye);
  transform_normal(current_normal_matrix(), normal, out.normal);
  for (int k = 0; k < 4; ++k) out.colour[k] = colour[k];
  out.tex[0] = tex[0];
  out.tex[1] = tex[1];
}
