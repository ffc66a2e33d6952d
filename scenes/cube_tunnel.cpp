// Scene 7: a tunnel of small cubes seen lengthwise, surging along the line of
// sight in front of a swaying chrome wall, with a tumbling gold cross in the
// middle. Light 2 is this scene's alone: its activation switches it on, the
// next scene's activation off again.
#include "scenes/cube_tunnel.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>

#include "assets/asset_lookup.h"
#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "runtime/scene_setup.h"

namespace {

GLuint chrome_texture = 0;

constexpr int wall_columns = 5;  // grid points per row: 4 cells across
constexpr int wall_bands = 4;
constexpr float one_seventh = 0.14285715f;

// The vertex last emitted for each grid column: the upper edge of the next band.
struct WallVertex {
  float x, y;
  float r, g, b;
};
WallVertex wall_row[wall_columns];

// The second light sits far behind and below the tunnel, lighting the rings from inside.
constexpr SceneLight light2 = {.position = {-10.0f, -8.0f, -16.0f, 1.0f},
                               .ambient = {0.2f, 0.2f, 0.2f, 1.0f},
                               .diffuse = {0.5f, 0.5f, 0.5f, 1.0f},
                               .specular = {0.7f, 0.7f, 0.7f, 1.0f}};

// Grid row 0 has colours of its own; rows 1 to 4 follow the band formula.
void start_wall_row(double t) {
  for (int k = 0; k < wall_columns; ++k) {
    WallVertex& v = wall_row[k];
    v.x = static_cast<float>(12.0 * k - 24.0 + 2.0 * std::sin(t));
    v.y = static_cast<float>(18.0 + 2.0 * std::cos(k + t));
    v.r = static_cast<float>(k * static_cast<double>(one_seventh));
    v.g = 0.2f;
    v.b = static_cast<float>(0.5 + 0.25 * k);  // above 1 on the right: lit first, clamped after
  }
}

// One quad strip for all four bands. The quad that joins the end of one band
// to the start of the next winds clockwise and is culled.
void draw_wall(double t) {
  start_wall_row(t);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, chrome_texture);
  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -24.0f);
  glBegin(GL_QUAD_STRIP);
  for (int j = 1; j <= wall_bands; ++j) {
    for (int k = 0; k < wall_columns; ++k) {
      WallVertex& v = wall_row[k];
      // Every second column mirrors the picture, so neighbouring cells meet seamlessly.
      const GLfloat s = static_cast<GLfloat>(k % 2);
      glColor3f(v.r, v.g, v.b);
      glTexCoord2f(s, 1.0f);
      glVertex3f(v.x, v.y, 0.0f);
      v.r = static_cast<float>(k * static_cast<double>(one_seventh));
      v.g = static_cast<float>(0.25 * j);
      v.b = static_cast<float>(0.5 + (j + k) * 0.0625);
      v.x = static_cast<float>(12.0 * k - 24.0 + 2.0 * std::sin(j + t));
      v.y = static_cast<float>(18.0 - 9.0 * j + 2.0 * std::cos(k + t));
      glColor3f(v.r, v.g, v.b);
      glTexCoord2f(s, 0.0f);
      glVertex3f(v.x, v.y, 0.0f);
    }
  }
  glEnd();
  glPopMatrix();
  glDisable(GL_TEXTURE_2D);
}

void draw_tunnel(double t) {
  glPushMatrix();
  // A half-turn about an axis in the screen plane keeps the tunnel along the
  // line of sight but mirrors its twist, so the twist seems to turn.
  glRotatef(180.0f, static_cast<GLfloat>(0.5 + 0.4 * std::sin(0.2 * t)),
            static_cast<GLfloat>(0.4 + 0.3 * std::cos(0.54 * t)), 0.0f);
  const double surge = 7.0 * std::sin(0.3 * t);
  for (int r = 0; r < 23; ++r) {
    glColor3f(0.2f, 0.0f, static_cast<GLfloat>(r / 67.0));  // one colour per ring of 8
    for (int c = 0; c < 8; ++c) {
      const double phi = c * std::numbers::pi / 4.0 - r / 4.0;
      glPushMatrix();
      glTranslatef(static_cast<GLfloat>(2.0 * std::sin(phi)),
                   static_cast<GLfloat>(2.0 * std::cos(phi)),
                   static_cast<GLfloat>(r - 10.0 + surge));
      glScalef(0.3f, 0.3f, 0.3f);
      glCallList(bevel_cube_list);
      glPopMatrix();
    }
  }
  glPopMatrix();
}

void draw_cube_scaled(GLfloat x, GLfloat y, GLfloat z) {
  glPushMatrix();
  glScalef(x, y, z);
  glCallList(bevel_cube_list);
  glPopMatrix();
}

void draw_cross(double t) {
  glPushMatrix();
  const float bar_length = static_cast<float>(0.6 + 0.2 * std::sin(1.45 * t));
  glColor3f(0.8f, 0.7f, 0.1f);
  rotate_about_moving_axis(180.0f, t, [](double u) {
    return Axis{static_cast<GLfloat>(std::sin(0.8 * u)), static_cast<GLfloat>(std::sin(u)),
                static_cast<GLfloat>(std::sin(1.3 * u))};
  });
  draw_cube_scaled(0.5f, 0.5f, 0.5f);
  draw_cube_scaled(bar_length, 0.3f, 0.3f);
  draw_cube_scaled(0.3f, bar_length, 0.3f);
  draw_cube_scaled(0.3f, 0.3f, bar_length);
  glPopMatrix();
}

}  // namespace

constexpr SceneActivation cube_tunnel_activation = {
    .clear_colour = {0.0f, 0.0f, 0.0f, 0.5f},
    .material_specular = {0.8f, 0.8f, 0.8f, 1.0f},
    .shininess = 50.0f,
    .material_diffuse = {0.6f, 0.6f, 0.6f, 1.0f},
    .light1 = {.position = {5.0f, 2.0f, 7.0f, 1.0f},
               .ambient = {0.2f, 0.2f, 0.2f, 1.0f},
               .diffuse = {0.5f, 0.5f, 0.5f, 1.0f},
               .specular = {0.7f, 0.7f, 0.7f, 1.0f}},
    .light2 = &light2,
};

void cube_tunnel_init() { load_asset_texture(asset_chrome, &chrome_texture); }

void cube_tunnel_draw() {
  const double t = demo.time_angle;
  draw_front_faces_filled();
  colour_feeds_material();
  draw_wall(t);
  glTranslatef(0.0f, 0.0f, -5.0f);
  draw_tunnel(t);
  draw_cross(t);
}
