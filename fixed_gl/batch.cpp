#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "fixed_gl/internal.h"
#include "fixed_gl/shaders.h"
#include "fixed_gl/state.h"

namespace {

// The batch: vertices in eye space and the triangles over them, drawn with
// one glDrawElements. Each attribute has its own array, so that a draw sends
// only what its program reads (a lit, untextured cube needs no texture
// coordinates; an unlit one no normals), and a colour that every vertex of
// the batch shares goes as one constant attribute instead of an array (a
// creature of one colour sends positions and normals only). Copying vertices
// into the browser's GL is most of the page's own work per frame; the values
// the shader sees are the same either way.
//
// Fixed-size; the GL buffers are made once at their full size, the vertex
// buffer holding the four arrays one after the other, and only the used part
// of each is replaced per draw.
float eyes[batch_vertex_capacity][3];
float normals[batch_vertex_capacity][3];
float colours[batch_vertex_capacity][4];
float texs[batch_vertex_capacity][2];
uint16_t indices[batch_index_capacity];
int vertex_count = 0;
int index_count = 0;

constexpr GLintptr eye_offset = 0;
constexpr GLintptr normal_offset = eye_offset + sizeof eyes;
constexpr GLintptr colour_offset = normal_offset + sizeof normals;
constexpr GLintptr tex_offset = colour_offset + sizeof colours;
constexpr GLsizeiptr vertex_buffer_size = tex_offset + sizeof texs;

GLuint vertex_buffer = 0;
GLuint index_buffer = 0;
unsigned long draws = 0;

// The colour attribute as ES 2 has it: an array, or the constant below.
bool colour_array_enabled = false;
float constant_colour[4];
bool constant_colour_known = false;  // constant_colour is what ES 2 holds

void point_attributes() {
  glVertexAttribPointer(attribute_eye, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(eye_offset));
  glVertexAttribPointer(attribute_normal, 3, GL_FLOAT, GL_FALSE, 0,
                        reinterpret_cast<const void*>(normal_offset));
  glVertexAttribPointer(attribute_colour, 4, GL_FLOAT, GL_FALSE, 0,
                        reinterpret_cast<const void*>(colour_offset));
  glVertexAttribPointer(attribute_tex, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(tex_offset));
  for (GLuint a : {attribute_eye, attribute_normal, attribute_colour, attribute_tex}) {
    glEnableVertexAttribArray(a);
  }
  colour_array_enabled = true;
  constant_colour_known = false;
}

// True when every vertex of the batch has the first one's colour, bit for bit.
bool colour_shared() {
  for (int i = 1; i < vertex_count; ++i) {
    if (std::memcmp(colours[i], colours[0], sizeof colours[0]) != 0) return false;
  }
  return true;
}

// Sends the batch's colours: the array's used part, or the one colour they share.
void send_colours() {
  if (!colour_shared()) {
    if (!colour_array_enabled) {
      glEnableVertexAttribArray(attribute_colour);
      colour_array_enabled = true;
    }
    glBufferSubData(GL_ARRAY_BUFFER, colour_offset, static_cast<GLsizeiptr>(vertex_count * sizeof colours[0]),
                    colours);
    return;
  }
  if (colour_array_enabled) {
    glDisableVertexAttribArray(attribute_colour);
    colour_array_enabled = false;
  }
  if (!constant_colour_known || std::memcmp(constant_colour, colours[0], sizeof constant_colour) != 0) {
    glVertexAttrib4fv(attribute_colour, colours[0]);
    std::memcpy(constant_colour, colours[0], sizeof constant_colour);
    constant_colour_known = true;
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
  glBufferData(GL_ARRAY_BUFFER, vertex_buffer_size, nullptr, GL_STREAM_DRAW);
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
  const ShaderKey key = current_shader_key();
  if (use_program_for(key) != 0) {
    const AttributesRead read = attributes_read(key);
    const auto send = [](GLintptr offset, size_t vertex_size, const void* data) {
      glBufferSubData(GL_ARRAY_BUFFER, offset, static_cast<GLsizeiptr>(vertex_count * vertex_size), data);
    };
    send(eye_offset, sizeof eyes[0], eyes);
    if (read.normal) send(normal_offset, sizeof normals[0], normals);
    if (read.colour) send_colours();
    if (read.tex) send(tex_offset, sizeof texs[0], texs);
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

uint16_t batch_push_vertex(const BatchVertex& v) {
  const int n = vertex_count++;
  std::memcpy(eyes[n], v.eye, sizeof eyes[n]);
  std::memcpy(normals[n], v.normal, sizeof normals[n]);
  std::memcpy(colours[n], v.colour, sizeof colours[n]);
  std::memcpy(texs[n], v.tex, sizeof texs[n]);
  return static_cast<uint16_t>(n);
}

BatchSlots batch_append_vertices(int count) {
  const BatchSlots slots{eyes + vertex_count, normals + vertex_count, colours + vertex_count,
                         texs + vertex_count};
  vertex_count += count;
  return slots;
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

BatchVertex batch_vertex(uint16_t index) {
  BatchVertex v;
  std::memcpy(v.eye, eyes[index], sizeof v.eye);
  std::memcpy(v.normal, normals[index], sizeof v.normal);
  std::memcpy(v.colour, colours[index], sizeof v.colour);
  std::memcpy(v.tex, texs[index], sizeof v.tex);
  return v;
}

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
