#pragma once
// The layer's state: one fixed-size object, OpenGL's values as the show sets
// them. Everything a batched vertex needs is captured in the vertex; every
// other state that a draw depends on ends the batch before it changes
// (batch_flush), so a batch is always drawn with the state it was collected
// under.
#include <cstdint>

#include "fixed_gl/es2.h"
#include "fixed_gl/matrix.h"

constexpr int max_lights = 8;
constexpr int modelview_depth = 32;
constexpr int projection_depth = 4;

// A vertex as the batch holds it: eye-space position and normal, the colour
// and texture coordinate it was given.
struct BatchVertex {
  float eye[3];
  float normal[3];
  float colour[4];
  float tex[2];
};

struct Light {
  bool enabled;
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float position[4];        // eye space
  float spot_direction[3];  // eye space
  float spot_exponent;
  float spot_cutoff;        // degrees; 180 = no spot
  float attenuation[3];     // constant, linear, quadratic
};

struct Material {
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float emission[4];
  float shininess;
};

// Which material colours follow the current colour.
enum ColourTracking : uint8_t {
  track_none = 0,
  track_ambient = 1,
  track_diffuse = 2,
  track_specular = 4,
  track_emission = 8,
};

struct FixedState {
  // Current vertex attributes.
  float normal[3];
  float colour[4];
  float tex[2];

  // Matrices.
  GLenum matrix_mode;
  Mat4 modelview[modelview_depth];
  int modelview_top;
  Mat4 projection[projection_depth];
  int projection_top;
  NormalMatrix normals;  // of modelview[modelview_top], valid when !normals_stale
  bool normals_stale;

  // Lighting.
  bool lighting;
  bool normalize;
  bool colour_material;
  GLenum colour_material_mode;
  Light lights[max_lights];
  Material material;
  float scene_ambient[4];

  // Texturing.
  bool texture_2d;
  GLuint bound_texture;

  // ES 2 state, mirrored so that an unchanged value changes nothing.
  bool depth_test;
  bool blend;
  bool cull_face;
  GLenum blend_source;
  GLenum blend_destination;
  float clear_colour[4];
  GLenum shade_model;
  GLenum polygon_mode[2];

  // Evaluator switches (the maps live in evaluators.cpp).
  bool auto_normal;
  uint32_t map2_enabled;  // bit per map target, see evaluators.cpp

  // Inside glBegin/glEnd.
  bool in_primitive;
  // Serial of the state the shader reads, raised on every change.
  uint32_t shader_state_serial;
};

extern FixedState fgl_state;

// The current modelview and its normal matrix.
inline Mat4& current_modelview() { return fgl_state.modelview[fgl_state.modelview_top]; }
const NormalMatrix& current_normal_matrix();

// Sets OpenGL's initial state (nothing drawn, nothing sent to ES 2).
void reset_fixed_state();

// --- The batch (batch.cpp) ---

constexpr int batch_vertex_capacity = 16384;
constexpr int batch_index_capacity = 3 * batch_vertex_capacity;

// Where `count` vertices appended at once go: each attribute has its own
// array in the batch (see batch.cpp), vertex i of the call at eye[i] and so
// on. An attribute that the batch's draw does not read has no array here
// (nullptr): nothing need be written for it. Colours go through
// batch_set_colours.
struct BatchSlots {
  float (*eye)[3];
  float (*normal)[3];
  float (*tex)[2];
};

// Draws what is batched, if anything: before a state the batch depends on changes.
void batch_flush();
// Marks the shader's inputs (lights, material, projection ...) changed.
void shader_state_changed();
bool batch_has_room(int vertices, int indices);
// The number the next vertex appended gets in the batch.
uint16_t batch_vertex_count();
// Appends one vertex; gives its number in the batch.
uint16_t batch_push_vertex(const BatchVertex& v);
// Room for `count` more vertices, to be written through the slots, and
// given their colours with batch_set_colours; their batch numbers start at
// batch_vertex_count() as it was before the call.
BatchSlots batch_append_vertices(int count);
// Vertices first .. first + count - 1 (batch numbers) have the colour `rgba`.
void batch_set_colours(int first, int count, const float* rgba);
void batch_append_triangle(uint16_t a, uint16_t b, uint16_t c);
uint16_t* batch_append_indices(int count);
// The batch's triangle indices so far, to be rewritten in place.
int batch_index_count();
uint16_t* batch_indices();
BatchVertex batch_vertex(uint16_t index);
bool batch_start();
void batch_stop();
unsigned long batch_draw_count();

// A vertex from object-space attributes with the current modelview.
void make_batch_vertex(BatchVertex& out, const float* position, const float* normal,
                       const float* colour, const float* tex);
