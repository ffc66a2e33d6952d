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
// coordinates; an unlit one no normals), and what the draw will not read is
// not even written. Copying vertices into the browser's GL is most of the
// page's own work per frame; the values the shader sees are the same either
// way.
//
// Colours: while every vertex has the first one's colour (bit for bit) the
// batch keeps that colour once and the draw sends it as one constant
// attribute (a creature of one colour sends positions and normals only).
// The first vertex with another colour fills the array with the shared colour
// up to itself; from then on every vertex's colour goes into the array.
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
AttributesRead reads{};   // what this batch's draw reads, taken at its first vertex
float shared_colour[4];   // every vertex's colour while !colours_vary
bool colours_vary = false;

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

bool same_colour(const float* a, const float* b) { return std::memcmp(a, b, 4 * sizeof(float)) == 0; }

void fill_colours(int first, int count, const float* rgba) {
  for (int i = first; i < first + count; ++i) std::memcpy(colours[i], rgba, sizeof colours[i]);
}

// Sends the batch's colours: the array's used part, or the one colour they share.
void send_colours() {
  if (colours_vary) {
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
  if (!constant_colour_known || !same_colour(constant_colour, shared_colour)) {
    glVertexAttrib4fv(attribute_colour, shared_colour);
    std::memcpy(constant_colour, shared_colour, sizeof constant_colour);
    constant_colour_known = true;
  }
}

// A new batch's first vertices: what its draw will read is known now, since
// every state change that would change it draws the batch first.
void begin_batch() {
  reads = attributes_read(current_shader_key());
  colours_vary = false;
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
    // The batch wrote what its draw reads: the same state gives the same key.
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
  const BatchSlots slots = batch_append_vertices(1);
  std::memcpy(slots.eye[0], v.eye, sizeof v.eye);
  if (slots.normal != nullptr) std::memcpy(slots.normal[0], v.normal, sizeof v.normal);
  if (slots.tex != nullptr) std::memcpy(slots.tex[0], v.tex, sizeof v.tex);
  batch_set_colours(vertex_count - 1, 1, v.colour);
  return static_cast<uint16_t>(vertex_count - 1);
}

BatchSlots batch_append_vertices(int count) {
  if (vertex_count == 0) begin_batch();
  const BatchSlots slots{eyes + vertex_count, reads.normal ? normals + vertex_count : nullptr,
                         reads.tex ? texs + vertex_count : nullptr};
  vertex_count += count;
  return slots;
}

void batch_set_colours(int first, int count, const float* rgba) {
  if (!colours_vary) {
    if (first == 0) {
      std::memcpy(shared_colour, rgba, sizeof shared_colour);
      return;
    }
    if (same_colour(rgba, shared_colour)) return;
    fill_colours(0, first, shared_colour);
    colours_vary = true;
  }
  fill_colours(first, count, rgba);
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
  BatchVertex v{};
  std::memcpy(v.eye, eyes[index], sizeof v.eye);
  if (reads.normal) std::memcpy(v.normal, normals[index], sizeof v.normal);
  std::memcpy(v.colour, colours_vary ? colours[index] : shared_colour, sizeof v.colour);
  if (reads.tex) std::memcpy(v.tex, texs[index], sizeof v.tex);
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
