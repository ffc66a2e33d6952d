// Scene 5, the opening: a lit, colour-graded Bezier sheet waving behind a wall
// of 32 x 7 small cubes whose letter cubes spell the demo's name. The wall
// rests for 2 s of its own 12 s cycle, scatters for 10 s, then rests again.
#include "scenes/waving_sheet.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>

#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "runtime/scene_setup.h"

namespace {

constexpr int wall_columns = 32;
constexpr int wall_rows = 7;

// Bit i of a row (least significant bit = column 0, the leftmost cube) marks a
// letter cube; rows 0 and 6 are empty, the word fills columns 3 to 29.
constexpr uint32_t title_rows[wall_rows] = {
    0x00000000u,  // ................................
    0x39129928u,  // ...#.#..#..##..#.#..#...#..###..
    0x0aaaaab8u,  // ...###.#.#.#.#.#.#.#.#.#.#.#....
    0x1aba9aa8u,  // ...#.#.#.#.##..#.#.###.#.#.##...
    0x0aaaaaa8u,  // ...#.#.#.#.#.#.#.#.#.#.#.#.#....
    0x3aa92928u,  // ...#.#..#..#.#..#..#.#.#.#.###..
    0x00000000u,  // ................................
};

// elapsed_ms of the switch to the scene: the origin of the wall's own 12 s cycle.
uint32_t title_start_ms = 0;

// Rebuilt every frame; glMap2f copies them, so they only need to outlive the call.
GLfloat sheet_points[16 * 3];
GLfloat sheet_colours[4 * 4];

// -1 while the wall rests, else a phase running from 0 to just under 4 pi.
float scatter_phase_at(uint32_t local_ms) {
  if (local_ms < 2000) return -1.0f;
  return static_cast<float>((local_ms * 0.001 - 2.0) * 1.2566370614359172);
}

void set_point(int u, int v, GLfloat x, GLfloat y, double z) {
  GLfloat* p = sheet_points + 3 * u + 12 * v;
  p[0] = x;
  p[1] = y;
  p[2] = static_cast<GLfloat>(z);
}

void build_sheet(double t) {
  // Frequencies and amplitudes are single-precision constants widened to double.
  const auto s = [t](float k) { return std::sin(static_cast<double>(k) * t); };
  const double a1 = 2.1f, a2 = 6.3f, a3 = 8.3f;
  set_point(0, 0, -16, -12, a1 * s(1.0f));
  set_point(1, 0, -8, -12, a2 * s(1.3f));
  set_point(2, 0, 8, -12, a2 * s(0.7f));
  set_point(3, 0, 16, -12, a1 * s(0.7f));
  set_point(0, 1, -16, -5, a3 * s(0.9f));
  set_point(1, 1, -8, -5, a3 * s(0.7f));
  set_point(2, 1, 8, -5, a3 * s(1.0f));
  set_point(3, 1, 16, -5, a2 * s(1.1f));
  set_point(0, 2, -16, 5, a2 * s(1.1f));
  set_point(1, 2, -8, 5, a3 * s(1.2f));
  set_point(2, 2, 8, 5, a3 * s(1.2f));
  set_point(3, 2, 16, 5, a2 * s(1.0f));
  set_point(0, 3, -16, 12, a1 * s(1.1f));
  set_point(1, 3, -8, 12, a3 * s(0.9f));
  set_point(2, 3, 8, 12, a2 * s(1.3f));
  set_point(3, 3, 16, 12, a1 * s(1.2f));

  // Purple and dark blue along the bottom edge, dark red and dark green along the top.
  const GLfloat colours[16] = {0.5f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f,
                               0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f, 1.0f};
  for (int i = 0; i < 16; ++i) sheet_colours[i] = colours[i];
}

void draw_sheet(double t) {
  build_sheet(t);
  glEnable(GL_AUTO_NORMAL);
  glMap2f(GL_MAP2_VERTEX_3, 0.0f, 1.0f, 3, 4, 0.0f, 1.0f, 12, 4, sheet_points);
  glMap2f(GL_MAP2_COLOR_4, 0.0f, 1.0f, 4, 2, 0.0f, 1.0f, 8, 2, sheet_colours);
  glEnable(GL_MAP2_COLOR_4);
  glEnable(GL_MAP2_VERTEX_3);
  glMapGrid2f(32, 0.0f, 1.0f, 32, 0.0f, 1.0f);
  draw_front_faces_filled();
  glTranslatef(0.0f, 0.0f, -5.0f);
  colour_feeds_material();

  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -7.0f);
  // The sheet folds over itself while it waves; both sides must show.
  glDisable(GL_CULL_FACE);
  glEvalMesh2(GL_FILL, 0, 32, 0, 32);
  glEnable(GL_CULL_FACE);
  glPopMatrix();

  glDisable(GL_MAP2_VERTEX_3);
  glDisable(GL_MAP2_COLOR_4);
  glDisable(GL_AUTO_NORMAL);
}

void draw_wall(double t, float w) {
  glPushMatrix();
  // One colour for every cube of the wall; given once, not per cube.
  glColor3f(0.0f, 0.0f, 0.2f);
  float row_y = 0.3f;
  for (int r = 0; r < wall_rows; ++r) {
    float col_x = -3.1f;
    for (int i = 0; i < wall_columns; ++i) {
      glPushMatrix();
      glTranslatef(col_x, row_y, 0.0f);
      if ((title_rows[r] >> i) & 1u) {
        // Letter cubes sway together, so the name holds its shape.
        if (w > 0) glTranslatef(static_cast<GLfloat>(-1.3 * std::sin(0.5 * w)), 0.0f, 0.0f);
        glRotatef(180.0f, static_cast<GLfloat>(std::sin(1.2 * t)),
                  static_cast<GLfloat>(std::cos(2.5 * w + row_y + col_x)),
                  static_cast<GLfloat>(std::sin(1.1 * t)));
      } else {
        glRotatef(180.0f, static_cast<GLfloat>(std::sin(1.3 * t)),
                  static_cast<GLfloat>(std::sin(1.5 * t + row_y + col_x)),
                  static_cast<GLfloat>(std::sin(0.8 * t)));
        // Background cubes fly out and back in the tumbling cube's own frame.
        if (w > 0) {
          const double half = std::sin(0.5 * w);
          glTranslatef(
              static_cast<GLfloat>(1.7 * half),
              static_cast<GLfloat>(2.3 * std::sin(w + col_x * half)),
              static_cast<GLfloat>(1.5 * std::sin(w) * std::cos(static_cast<double>(i + r))));
        }
      }
      glScalef(0.07f, 0.07f, 0.07f);
      glCallList(bevel_cube_list);
      glPopMatrix();
      col_x += 0.2f;
    }
    row_y -= 0.2f;
  }
  glPopMatrix();
}

}  // namespace

constexpr SceneActivation waving_sheet_activation = {
    .clear_colour = {0.3f, 0.3f, 0.4f, 0.5f},
    .material_specular = {0.8f, 0.8f, 0.8f, 1.0f},
    .shininess = 50.0f,
    .material_diffuse = {0.6f, 0.6f, 0.6f, 1.0f},
    .light1 = {.position = {2.0f, 2.0f, 7.0f, 1.0f},
               .ambient = {0.2f, 0.2f, 0.2f, 1.0f},
               .diffuse = {0.5f, 0.5f, 0.5f, 1.0f},
               .specular = {1.0f, 1.0f, 1.0f, 1.0f}},
    .light2 = nullptr,
};

void waving_sheet_start(uint32_t elapsed_ms) { title_start_ms = elapsed_ms; }

void waving_sheet_draw() {
  const float w = scatter_phase_at((demo.elapsed_ms - title_start_ms) % 12000u);
  const double t = demo.time_angle;
  draw_sheet(t);
  draw_wall(t, w);
}

uint32_t waving_sheet_title_row(int row) {
  return row >= 0 && row < wall_rows ? title_rows[row] : 0u;
}
