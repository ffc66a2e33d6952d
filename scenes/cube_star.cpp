// Scene 1: a star of three interpenetrating cubes tumbling in the middle of
// three glowing garlands of 100 small cubes each, in front of a funnel that
// carries the flower picture. Every frame is a function of time_angle alone.
#include "scenes/cube_star.h"

#include <GL/gl.h>

#include <cmath>

#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "runtime/scene_setup.h"

namespace {

// A wide funnel seen from its wide end: its rim lies outside the view, its apex
// swings between 22 and 36 units deep. The rim runs counter-clockwise as seen
// from the eye, so the fan faces the viewer.
void draw_funnel(double t) {
  glPushMatrix();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, flower_texture);
  glColor3f(0.5f, 0.5f, 0.8f);
  glTranslatef(0.0f, 0.0f, -5.0f);
  glRotatef(static_cast<GLfloat>(37.0 * t), 0.0f, 0.0f, 1.0f);
  glBegin(GL_TRIANGLE_FAN);
  // The apex takes whatever normal is current.
  glTexCoord2f(0.5f, 0.5f);
  glVertex3f(0.0f, 0.0f, static_cast<GLfloat>(7.0 * std::sin(t) - 14.0));
  const double slide = 0.1 * std::sin(t);
  // The step is added in single precision here (the plasma tunnel adds it in
  // double and rounds): both reach 2 pi after 14 steps.
  constexpr float step = static_cast<float>(funnel_rim_step);
  for (float a = 0.0f; a < funnel_rim_end; a += step) {
    const double sa = std::sin(a), ca = std::cos(a);
    glTexCoord2f(static_cast<GLfloat>(0.5 + 0.4 * sa + slide),
                 static_cast<GLfloat>(0.5 + 0.4 * ca + slide));
    glNormal3f(static_cast<GLfloat>(-17.3 * sa), static_cast<GLfloat>(17.3 * ca), 0.0f);
    glVertex3f(static_cast<GLfloat>(17.3 * sa), static_cast<GLfloat>(-17.3 * ca), 0.0f);
  }
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
}

// The sines the star and the rings share, taken once per frame.
struct FrameSines {
  float s3, s5, s7, s9, s10, s11;
};

FrameSines frame_sines(double t) {
  return {static_cast<float>(std::sin(0.3 * t)), static_cast<float>(std::sin(0.5 * t)),
          static_cast<float>(std::sin(0.7 * t)), static_cast<float>(std::sin(0.9 * t)),
          static_cast<float>(std::sin(t)),       static_cast<float>(std::sin(1.1 * t))};
}

using FrameSine = float FrameSines::*;

void draw_star(double t) {
  glPushMatrix();
  glColor3f(0.2f, 0.2f, 0.4f);
  rotate_about_moving_axis(180.0f, t, [](double u) {
    const FrameSines s = frame_sines(u);
    return Axis{s.s9, s.s10, s.s11};
  });
  const GLfloat axes[3][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  for (const auto& axis : axes) {
    glPushMatrix();
    glRotatef(45.0f, axis[0], axis[1], axis[2]);
    glCallList(bevel_cube_list);
    glPopMatrix();
  }
  glPopMatrix();
}

struct Ring {
  GLfloat colour[4];
  FrameSine plane_axis[3];
  double radius;
  double spin_rate;   // of the first cube-axis component: sin(spin_rate * T + b)
  FrameSine axis_y;   // the cube axis' shared middle component
  double twist_rate;  // of the last component: sin(2b + twist_rate * T)
};

// Garlands of 100 cubes on a circle of radius R plus a circle of radius 1
// turning six times as fast; the float accumulation of 2 pi / 100 passes 2 pi
// right after the 100th cube.
void draw_ring(const Ring& ring, double t) {
  glPushMatrix();
  glColor4fv(ring.colour);
  rotate_about_moving_axis(180.0f, t, [&ring](double u) {
    const FrameSines s = frame_sines(u);
    return Axis{s.*ring.plane_axis[0], s.*ring.plane_axis[1], s.*ring.plane_axis[2]};
  });
  const float axis_y = frame_sines(t).*ring.axis_y;
  for (float b = 0.0f; b < 6.283185307179586; b += 0.06283185307179587f) {
    const double c = static_cast<float>(b + t);
    glPushMatrix();
    glTranslatef(static_cast<GLfloat>(ring.radius * std::sin(c) + std::sin(6.0 * c)),
                 static_cast<GLfloat>(ring.radius * std::cos(c) + std::cos(6.0 * c)), 0.0f);
    glScalef(0.15f, 0.15f, 0.15f);
    if (b == 0.0f) {
      // The first cube's axis passes through zero with the frame's sines.
      rotate_about_moving_axis(180.0f, t, [&ring](double u) {
        return Axis{static_cast<GLfloat>(std::sin(ring.spin_rate * u)), frame_sines(u).*ring.axis_y,
                    static_cast<GLfloat>(std::sin(ring.twist_rate * u))};
      });
    } else {
      glRotatef(180.0f, static_cast<GLfloat>(std::sin(ring.spin_rate * t + b)), axis_y,
                static_cast<GLfloat>(std::sin(2.0 * b + ring.twist_rate * t)));
    }
    glCallList(bevel_cube_list);
    glPopMatrix();
  }
  glPopMatrix();
}

}  // namespace

constexpr SceneActivation cube_star_activation = {
    .clear_colour = {0.3f, 0.3f, 0.4f, 0.5f},
    .material_specular = {0.8f, 0.8f, 0.8f, 1.0f},
    .shininess = 50.0f,
    .material_diffuse = {0.6f, 0.6f, 0.6f, 1.0f},
    .light1 = {.position = {4.0f, 4.0f, 7.0f, 1.0f},
               .ambient = {0.2f, 0.2f, 0.2f, 1.0f},
               .diffuse = {0.7f, 0.7f, 0.7f, 1.0f},
               .specular = {0.7f, 0.7f, 0.7f, 1.0f}},
    .light2 = nullptr,
};

void cube_star_draw() {
  const double t = demo.time_angle;
  draw_front_faces_filled();
  colour_feeds_material();
  glTranslatef(0.0f, 0.0f, -10.0f);
  draw_funnel(t);

  glPushMatrix();
  glPushMatrix();
  draw_star(t);

  // Additive at half strength so the rings glow where they cross; they keep
  // the depth test, so a cube behind a nearer one stays hidden.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_BLEND);
  static constexpr Ring rings[3] = {
      {{0.2f, 0.2f, 0.8f, 0.5f},
       {&FrameSines::s7, &FrameSines::s10, &FrameSines::s5},
       3.0,
       1.2,
       &FrameSines::s9,
       0.8},
      {{0.1f, 0.2f, 0.8f, 0.5f},
       {&FrameSines::s11, &FrameSines::s3, &FrameSines::s9},
       4.5,
       0.7,
       &FrameSines::s10,
       1.1},
      {{0.2f, 0.1f, 0.8f, 0.5f},
       {&FrameSines::s5, &FrameSines::s9, &FrameSines::s10},
       6.0,
       0.8,
       &FrameSines::s7,
       1.2},
  };
  for (const Ring& ring : rings) draw_ring(ring, t);
  glDisable(GL_BLEND);
  glPopMatrix();
  glPopMatrix();
}
