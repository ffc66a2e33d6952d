// Two-dimensional evaluators: Bezier surface maps, the grid and the mesh.
#include <cmath>
#include <cstring>

#include "fixed_gl/internal.h"
#include "fixed_gl/state.h"

namespace {

// Bounds both orders of every map; fgl_map2f rejects an order above it, so the fixed arrays below
// never overflow.
constexpr int max_order = 8;

// Each slot is both an index into maps and a bit position in fgl_state.map2_enabled; map_count
// sizes the array.
enum MapSlot { map_vertex3, map_vertex4, map_colour4, map_normal, map_tex2, map_count };

struct Map2 {
  bool defined;
  int size;  // components per control point
  int u_order, v_order;
  float u1, u2, v1, v2;
  float inverse_du, inverse_dv;  // 1 / (u2 - u1), 1 / (v2 - v1)
  // Indexed [u][v]; every point holds four components, and fgl_map2f fills the ones the target
  // lacks.
  float points[max_order][max_order][4];
};

// Zeroed by reset_evaluators, so no map counts as defined until fgl_map2f accepts one.
Map2 maps[map_count];

// The grid that fgl_eval_mesh2 walks: un and vn steps from (u1, v1), each of size du and dv.
struct Grid {
  int un, vn;
  float u1, u2, v1, v2;
  float du, dv;
} grid;

// Gives -1 for any other target, and every caller checks for it.
int slot_of(GLenum target) {
  switch (target) {
    case GL_MAP2_VERTEX_3: return map_vertex3;
    case GL_MAP2_VERTEX_4: return map_vertex4;
    case GL_MAP2_COLOR_4: return map_colour4;
    case GL_MAP2_NORMAL: return map_normal;
    case GL_MAP2_TEXTURE_COORD_2: return map_tex2;
    default: return -1;
  }
}

// The default case covers map_tex2.
int size_of(int slot) {
  switch (slot) {
    case map_vertex3: return 3;
    case map_vertex4: return 4;
    case map_colour4: return 4;
    case map_normal: return 3;
    default: return 2;
  }
}

// A switch set before glMap2f draws nothing, because the map must also be defined.
bool enabled(int slot) { return maps[slot].defined && (fgl_state.map2_enabled >> slot) & 1u; }

// De Casteljau along one parameter: value and derivative at t of a curve of
// `order` points with `size` components.
void de_casteljau(const float (*points)[4], int order, int size, float t, float* value,
                  float* derivative) {
  // A working copy, because each level overwrites its points in place.
  float work[max_order][4];
  for (int i = 0; i < order; ++i) std::memcpy(work[i], points[i], sizeof work[i]);
  if (order == 1) {
    for (int k = 0; k < size; ++k) {
      value[k] = work[0][k];
      derivative[k] = 0.0f;
    }
    return;
  }
  const float s = 1.0f - t;
  // The levels stop at two points, whose mix is the value and whose difference gives the
  // derivative. For order 2, points 0 and 2, and t = 0.25, the loop is skipped, the value is 0.5
  // and the derivative is 2.
  for (int level = order - 1; level > 1; --level) {
    for (int i = 0; i < level; ++i) {
      for (int k = 0; k < size; ++k) work[i][k] = s * work[i][k] + t * work[i + 1][k];
    }
  }
  for (int k = 0; k < size; ++k) {
    value[k] = s * work[0][k] + t * work[1][k];
    derivative[k] = static_cast<float>(order - 1) * (work[1][k] - work[0][k]);
  }
}

// The surface point at (u, v) in the map's own [0, 1] square, with its
// partial derivatives.
void evaluate(const Map2& m, float u, float v, float* value, float* du, float* dv) {
  float column_value[max_order][4];
  float column_du[max_order][4];
  float column[max_order][4];
  // Reduces along u for each v column, giving curves in v of the value and of the u-derivative.
  for (int j = 0; j < m.v_order; ++j) {
    for (int i = 0; i < m.u_order; ++i) std::memcpy(column[i], m.points[i][j], sizeof column[i]);
    de_casteljau(column, m.u_order, m.size, u, column_value[j], column_du[j]);
  }
  // Takes the mixed second derivative, which nothing uses.
  float unused[4];
  de_casteljau(column_value, m.v_order, m.size, v, value, dv);
  de_casteljau(column_du, m.v_order, m.size, v, du, unused);
}

void evaluate_at(const Map2& m, float u, float v, float* value, float* du, float* dv) {
  // Maps [u1, u2] to [0, 1]. The derivatives are then taken against the mapped parameters, which
  // scales them and flips their sign when u2 < u1.
  evaluate(m, (u - m.u1) * m.inverse_du, (v - m.v1) * m.inverse_dv, value, du, dv);
}

// One evaluated vertex: the enabled maps give its attributes, the current
// state the others; the current state itself is left as it was.
void evaluate_vertex(float u, float v) {
  const bool has4 = enabled(map_vertex4);
  // Without a vertex map, no vertex is emitted at all.
  if (!has4 && !enabled(map_vertex3)) return;
  const FixedState& s = fgl_state;
  float value[4], du[4], dv[4];
  float colour[4] = {s.colour[0], s.colour[1], s.colour[2], s.colour[3]};
  float normal[3] = {s.normal[0], s.normal[1], s.normal[2]};
  float tex[2] = {s.tex[0], s.tex[1]};
  if (enabled(map_colour4)) {
    evaluate_at(maps[map_colour4], u, v, value, du, dv);
    std::memcpy(colour, value, sizeof colour);
  }
  if (enabled(map_tex2)) {
    evaluate_at(maps[map_tex2], u, v, value, du, dv);
    std::memcpy(tex, value, sizeof tex);
  }
  if (enabled(map_normal)) {
    evaluate_at(maps[map_normal], u, v, value, du, dv);
    std::memcpy(normal, value, sizeof normal);
  }
  const Map2& m = maps[has4 ? map_vertex4 : map_vertex3];
  // A three-component map writes only x, y and z, so w stays 1.
  float position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  evaluate_at(m, u, v, position, du, dv);
  if (s.auto_normal) {
    if (has4) {
      // The derivatives of the projected point (x / w ...), up to the factor 1 / w^2.
      for (int k = 0; k < 3; ++k) {
        // The quotient rule for x / w, scaled by w^2.
        du[k] = du[k] * position[3] - du[3] * position[k];
        dv[k] = dv[k] * position[3] - dv[3] * position[k];
      }
    }
    // The cross product du x dv. A degenerate patch point gives length 0 and keeps the zero
    // vector.
    normal[0] = du[1] * dv[2] - du[2] * dv[1];
    normal[1] = du[2] * dv[0] - du[0] * dv[2];
    normal[2] = du[0] * dv[1] - du[1] * dv[0];
    const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (length > 0.0f) {
      const float inverse = 1.0f / length;
      for (float& c : normal) c *= inverse;
    }
  }
  // With w = 0 the homogeneous coordinates pass through undivided.
  if (has4 && position[3] != 0.0f) {
    for (int k = 0; k < 3; ++k) position[k] /= position[3];
  }
  // Only local copies are passed, so fgl_state's current normal, colour and texture coordinate
  // stay as they were.
  emit_vertex(position, normal, colour, tex);
}

}  // namespace

void reset_evaluators() {
  for (Map2& m : maps) m = Map2{};
  // One step over [0, 1] in each direction.
  grid = Grid{1, 1, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f};
}

// False means cap is no evaluator target. A switch may be set before its map is defined.
bool set_evaluator_switch(GLenum cap, bool on) {
  const int slot = slot_of(cap);
  if (slot < 0) return false;
  if (on) {
    fgl_state.map2_enabled |= 1u << slot;
  } else {
    fgl_state.map2_enabled &= ~(1u << slot);
  }
  return true;
}

extern "C" {

void fgl_map2f(GLenum target, GLfloat u1, GLfloat u2, GLint ustride, GLint uorder, GLfloat v1,
               GLfloat v2, GLint vstride, GLint vorder, const GLfloat* points) {
  const int slot = slot_of(target);
  // Any bad argument returns silently and leaves the slot's previous map in place.
  if (slot < 0 || u1 == u2 || v1 == v2 || uorder < 1 || uorder > max_order || vorder < 1 ||
      vorder > max_order || points == nullptr) {
    return;
  }
  const int size = size_of(slot);
  // Strides count floats; a stride below size would make points overlap.
  if (ustride < size || vstride < size) return;
  Map2& m = maps[slot];
  m.defined = true;
  m.size = size;
  m.u_order = uorder;
  m.v_order = vorder;
  m.u1 = u1;
  m.u2 = u2;
  m.v1 = v1;
  m.v2 = v2;
  m.inverse_du = 1.0f / (u2 - u1);
  m.inverse_dv = 1.0f / (v2 - v1);
  for (int i = 0; i < uorder; ++i) {
    for (int j = 0; j < vorder; ++j) {
      const GLfloat* p = points + i * ustride + j * vstride;
      // For example, a vertex3 point (x, y, z) is stored as (x, y, z, 1), and a tex2 point (s, t)
      // as (s, t, 0, 1).
      for (int k = 0; k < 4; ++k) m.points[i][j][k] = k < size ? p[k] : (k == 3 ? 1.0f : 0.0f);
    }
  }
}

void fgl_map_grid2f(GLint un, GLfloat u1, GLfloat u2, GLint vn, GLfloat v1, GLfloat v2) {
  // Equal u1 and u2 pass this check and give a zero step.
  if (un < 1 || vn < 1) return;
  grid = Grid{un, vn, u1, u2, v1, v2, (u2 - u1) / static_cast<float>(un),
              (v2 - v1) / static_cast<float>(vn)};
}

void fgl_eval_mesh2(GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2) {
  if (mode != GL_FILL && mode != GL_LINE && mode != GL_POINT) return;
  // Ignored inside glBegin/glEnd. GL_LINE and GL_POINT still draw filled.
  if (fgl_state.in_primitive) return;
  // Row by row, each a triangle strip along u; the parameters advance by
  // adding the grid step, as Mesa's mesh does.
  const float du = grid.du;
  const float dv = grid.dv;
  float v = grid.v1 + static_cast<float>(j1) * dv;
  const float u_start = grid.u1 + static_cast<float>(i1) * du;
  // Rows j1 to j2 - 1, so j2 <= j1 draws nothing. With i1 = 0 and i2 = 2, a row strip has 6
  // vertices, which make 4 triangles.
  for (int j = j1; j < j2; ++j, v += dv) {
    begin_primitive(GL_TRIANGLE_STRIP);
    float u = u_start;
    // The sums can drift slightly from u1 + i * du.
    for (int i = i1; i <= i2; ++i, u += du) {
      evaluate_vertex(u, v);
      evaluate_vertex(u, v + dv);
    }
    end_primitive();
  }
}

}  // extern "C"
