// Scene 6: closing credits.
//
// The pages scroll from the switch to the scene at one unit per 512 ms and stop
// for good at an offset of 65, with the second page's signature line resting
// at the bottom of the view. Pages and rays are blended additively, so black
// adds nothing; they send no normal and are lit with the one the last cube left.
#include "scenes/closing_credits.h"

#include <GL/gl.h>

#include <cmath>

#include "assets/asset_lookup.h"
#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "runtime/scene_setup.h"

namespace {

GLuint credits_top_texture = 0;
GLuint credits_bottom_texture = 0;
uint32_t credits_start_ms = 0;
Ray burst_rays[burst_ray_count];
float scroll_offset = 0.0f;

constexpr double ms_per_scroll_unit = 0.001953125;  // 1 / 512
constexpr float scroll_rest = 65.0f;
constexpr double degrees_per_draw = 0.010986663;  // 360 / 32767, single precision
constexpr double axis_per_draw = 0.000030518509;  // 1 / 32767, single precision

void fill_burst_rays() {
  for (Ray& ray : burst_rays) {
    ray.angle = static_cast<float>(demo_rand() * degrees_per_draw);
    ray.axis_x = static_cast<float>((demo_rand() - 16383) * axis_per_draw);
    ray.axis_y = static_cast<float>((demo_rand() - 16383) * axis_per_draw);
    ray.axis_z = static_cast<float>((demo_rand() - 16383) * axis_per_draw);
  }
}

// A half-size core with six quarter-size satellites on its axes, tumbling by
// half-turns about a wandering axis.
void draw_cube_cluster(double t) {
  static constexpr float satellites[6][3] = {{2, 0, 0},  {0, 2, 0},  {0, 0, 2},
                                             {-2, 0, 0}, {0, -2, 0}, {0, 0, -2}};
  glPushMatrix();
  glColor3f(0.1f, 0.1f, 0.4f);
  glTranslatef(-1.6f, -1.0f, 2.0f);
  glScalef(0.5f, 0.5f, 0.5f);
  rotate_about_moving_axis(180.0f, t, [](double u) {
    return Axis{static_cast<float>(std::sin(u)), static_cast<float>(std::sin(2.0 * u)),
                static_cast<float>(std::sin(0.5 * u))};
  });
  glCallList(bevel_cube_list);
  for (const auto& offset : satellites) {
    glPushMatrix();
    glTranslatef(offset[0], offset[1], offset[2]);
    glScalef(0.5f, 0.5f, 0.5f);
    glCallList(bevel_cube_list);
    glPopMatrix();
  }
  glPopMatrix();
}

void draw_page(GLuint texture, float top, float bottom) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(-4.0f, bottom, 0.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(4.0f, bottom, 0.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(4.0f, top, 0.0f);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(-4.0f, top, 0.0f);
  glEnd();
}

// Two 8 x 32 pages, one above the other, image row 0 at each page's upper edge.
void draw_credits_pages() {
  const uint32_t since_start = demo.elapsed_ms - credits_start_ms;
  scroll_offset = static_cast<float>(since_start * ms_per_scroll_unit);
  if (scroll_offset > scroll_rest) scroll_offset = scroll_rest;
  glPushMatrix();
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glTranslatef(0.0f, static_cast<float>(scroll_offset - 20.0), 0.0f);
  draw_page(credits_top_texture, 16.0f, -16.0f);
  draw_page(credits_bottom_texture, -16.0f, -48.0f);
  glPopMatrix();
}

// Each ray is a thin wedge in its own x-y plane, flattened to it by a zero z
// scale, fading from alpha 0.05 at the root to 0 at the tip. Wound clockwise
// seen from its +z side, so it shows only while its -z side faces the viewer.
// The zero scale leaves the modelview singular; Mesa then transforms normals
// by the identity, so the rays are lit with the cube's last normal as it
// stands and come out a pale, mostly ambient white, which is what they need.
void draw_ray_burst(double t) {
  const RaySpin spin = closing_credits_ray_spin(t);
  const float spin_x = spin.x;
  const float spin_y = spin.y;
  const float spin_z = spin.z;
  glTranslatef(static_cast<float>(2.0 + 1.4 * std::sin(2.0 * t)),
               static_cast<float>(1.1 + 1.7 * std::sin(0.5 * t)),
               static_cast<float>(-2.5 + 0.5 * std::sin(t)));
  glScalef(2.0f, 2.0f, 2.0f);
  glPushMatrix();
  glRotatef(spin_z, 0.0f, 0.0f, 1.0f);
  glRotatef(spin_y, 0.0f, 1.0f, 0.0f);
  glRotatef(spin_x, 1.0f, 0.0f, 0.0f);
  for (const Ray& ray : burst_rays) {
    glPushMatrix();
    glRotatef(ray.angle, ray.axis_x, ray.axis_y, ray.axis_z);
    glScalef(0.02f, 0.2f, 0.0f);
    glBegin(GL_TRIANGLE_STRIP);
    glColor4f(1.0f, 1.0f, 1.0f, 0.05f);
    glVertex3f(0.0f, -0.2f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 0.05f);
    glVertex3f(0.0f, 0.2f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
    glVertex3f(100.0f, -2.0f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
    glVertex3f(100.0f, 2.0f, 0.0f);
    glEnd();
    glPopMatrix();
  }
  glPopMatrix();
}

}  // namespace

// GL state only; the rays are drawn afresh by closing_credits_start.
constexpr SceneActivation closing_credits_activation = {
    .clear_colour = {0.0f, 0.0f, 0.0f, 0.5f},
    .material_specular = {0.8f, 0.8f, 0.8f, 1.0f},
    .shininess = 50.0f,
    .material_diffuse = {0.6f, 0.6f, 0.6f, 1.0f},
    .light1 = {.position = {2.0f, 4.0f, 6.0f, 1.0f},
               .ambient = {0.2f, 0.2f, 0.2f, 1.0f},
               .diffuse = {0.5f, 0.5f, 0.5f, 1.0f},
               .specular = {1.0f, 1.0f, 1.0f, 1.0f}},
    .light2 = nullptr,
};

void closing_credits_init() {
  load_asset_texture(asset_credits_top, &credits_top_texture);
  load_asset_texture(asset_credits_bottom, &credits_bottom_texture);
}

void closing_credits_start(uint32_t elapsed_ms) {
  credits_start_ms = elapsed_ms;
  fill_burst_rays();
}

void closing_credits_draw() {
  const double t = demo.time_angle;
  draw_front_faces_filled();
  glTranslatef(0.0f, 0.0f, -5.0f);  // for the rest of the frame
  colour_feeds_material();

  draw_cube_cluster(t);

  // Additive and without depth: the lettering and the rays glow over the cubes.
  glPushMatrix();
  glEnable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  draw_credits_pages();
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();

  glPushMatrix();
  draw_ray_burst(t);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
}

RaySpin closing_credits_ray_spin(double t) {
  // Reduced to one turn in double before the float: the credits stay up for
  // as long as the viewer likes, and a float of a growing angle loses its
  // fraction (steps of 2 degrees after 100 hours).
  return {static_cast<float>(std::fmod(36.0 * t, 360.0)),
          static_cast<float>(std::fmod(23.0 * t, 360.0)),
          static_cast<float>(std::fmod(29.0 * t, 360.0))};
}

const Ray* closing_credits_rays() { return burst_rays; }
uint32_t closing_credits_start_ms() { return credits_start_ms; }
float closing_credits_scroll_offset() { return scroll_offset; }
