// Scene 4: walking figure.
//
// The stream of star sprites is a particle system that advances once per step,
// 1/60 s of the show's clock, not once per drawn frame, so it flies at the same
// speed at any frame rate; the ring, the walk and the sprite spin follow the
// frame's time_angle. Every particle is launched again at each switch to the
// scene, with random velocities and random ages drawn from the shared
// generator, so the stream is already full on the first frame.
#include "scenes/walking_figure.h"

#include <GL/gl.h>

#include <cmath>

#include "assets/asset_lookup.h"
#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "runtime/scene_setup.h"

namespace {

StarParticle star_particles[star_particle_count];
uint8_t star_colours[star_particle_count][4];
GLuint star_texture = 0;
int ring_slab_count = 0;

constexpr double pi = 3.14159265358979323846;
// Dividing a draw by 54321, done as a product.
constexpr double velocity_unit = 1.840908672520756e-05;
// Particles flying past this depth (units in front of the emitter) start again.
constexpr float relaunch_z = 15.0f;

void draw_star_velocity(StarParticle& p) {
  p.vx = static_cast<float>((demo_rand() % 10000 - 5000) * velocity_unit);
  p.vy = static_cast<float>((demo_rand() % 10000 - 5000) * velocity_unit);
  p.vz = static_cast<float>((demo_rand() % 5000) * velocity_unit + 0.02);
}

// A fresh particle at a random age: its place after 0..176 steps of flight.
void init_star(StarParticle& p) {
  draw_star_velocity(p);
  p.x = static_cast<float>((demo_rand() % 177) * static_cast<double>(p.vx));
  p.y = static_cast<float>((demo_rand() % 177) * static_cast<double>(p.vy));
  p.z = static_cast<float>((demo_rand() % 177) * static_cast<double>(p.vz));
}

void respawn_star(StarParticle& p) {
  p.x = 0.0f;
  p.y = 0.0f;
  p.z = 0.0f;
  draw_star_velocity(p);
}

// Every particle as a spinning sprite where the last step left it.
void draw_star_stream(double t) {
  glPushMatrix();
  for (int n = 0; n < star_particle_count; ++n) {
    const StarParticle& p = star_particles[n];
    glPushMatrix();
    glTranslatef(p.x, p.y, p.z);
    const int spin = (n - 512) / 2;  // -256..255; 511..513 keep still
    glRotatef(static_cast<float>(spin * t), 0.0f, 0.0f, 1.0f);
    glColor4ubv(star_colours[n]);
    draw_sprite(0.4f);
    glPopMatrix();
  }
  glPopMatrix();
}

// Stacks `count` small cubes downwards from the current origin, 0.5 apart.
void draw_cube_column(int count) {
  float offset = 0.0f;
  for (int j = 0; j < count; ++j) {
    glPushMatrix();
    glTranslatef(0.0f, offset, 0.0f);
    glScalef(0.2f, 0.2f, 0.2f);
    glCallList(bevel_cube_list);
    glPopMatrix();
    offset -= 0.5f;
  }
}

void draw_ring(float stride_angle) {
  glPushMatrix();
  glColor3f(0.8f, 0.3f, 0.7f);
  glRotatef(static_cast<float>(-7.0 * stride_angle), 0.0f, 1.0f, 0.0f);
  glTranslatef(0.0f, -2.6f, 0.0f);
  // The float sum passes 360 just after the 17th slab, so none doubles the first.
  ring_slab_count = 0;
  for (float c = 0.0f; c < 360.0f; c = static_cast<float>(c + 21.176470588235293)) {
    glPushMatrix();
    glRotatef(c, 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, 8.0f);
    glScalef(1.0f, 0.2f, 1.0f);
    glCallList(bevel_cube_list);
    glPopMatrix();
    ++ring_slab_count;
  }
  glPopMatrix();
}

// Upper and lower segment of one limb; the lower one bent by `joint` degrees.
void draw_limb(double swing, double joint) {
  glRotatef(static_cast<float>(swing), 0.0f, 0.0f, 1.0f);
  glPushMatrix();
  draw_cube_column(2);
  glTranslatef(0.0f, -1.0f, 0.0f);
  glRotatef(static_cast<float>(joint), 0.0f, 0.0f, 1.0f);
  draw_cube_column(2);
  glPopMatrix();
}

void draw_figure(float stride_angle) {
  glPushMatrix();
  glColor3f(0.1f, 0.2f, 0.7f);
  glRotatef(static_cast<float>(13.0 * stride_angle), 0.0f, 1.0f, 0.0f);
  glTranslatef(0.0f, 0.0f, 8.0f);
  const double s = std::sin(static_cast<double>(stride_angle));
  glPushMatrix();

  glPushMatrix();  // body
  glTranslatef(0.0f, 1.3f, 0.0f);
  glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
  draw_cube_column(4);
  glPopMatrix();

  glPushMatrix();  // head
  glTranslatef(0.0f, 2.2f, 0.0f);
  glRotatef(45.0f, 1.0f, 1.0f, 0.0f);
  glScalef(0.4f, 0.4f, 0.4f);
  glCallList(bevel_cube_list);
  glPopMatrix();

  // Arms swing against the legs on the same side; elbows stay bent by 32 degrees.
  glPushMatrix();
  glTranslatef(0.0f, 1.0f, 0.0f);
  glPushMatrix();
  glTranslatef(0.0f, 0.0f, 0.41f);
  draw_limb(45.0 * s, 32.0);
  glPopMatrix();
  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -0.41f);
  draw_limb(-45.0 * s, 32.0);
  glPopMatrix();
  glPopMatrix();

  // Knees bend between 0 and -32 degrees, the two in opposite phase.
  glPushMatrix();
  glTranslatef(0.0f, -0.8f, 0.0f);
  glPushMatrix();
  glTranslatef(0.0f, 0.0f, 0.21f);
  draw_limb(-45.0 * s, 16.0 * std::sin(static_cast<double>(stride_angle) + pi) - 16.0);
  glPopMatrix();
  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -0.21f);
  draw_limb(45.0 * s, 16.0 * s - 16.0);
  glPopMatrix();
  glPopMatrix();

  glPopMatrix();
  glPopMatrix();
}

}  // namespace

// GL state only; the particles are launched by walking_figure_start.
constexpr SceneActivation walking_figure_activation = {
    .clear_colour = {0.3f, 0.3f, 0.4f, 0.5f},
    .material_specular = {0.8f, 0.8f, 0.8f, 1.0f},
    .shininess = 50.0f,
    .material_diffuse = {0.6f, 0.6f, 0.6f, 1.0f},
    .light1 = {.position = {2.0f, 4.0f, 5.0f, 1.0f},
               .ambient = {0.2f, 0.2f, 0.2f, 1.0f},
               .diffuse = {0.5f, 0.5f, 0.5f, 1.0f},
               .specular = {1.0f, 1.0f, 1.0f, 1.0f}},
    .light2 = nullptr,
};

void walking_figure_init() { load_asset_texture(asset_star_burst, &star_texture); }

void walking_figure_start(uint32_t) {
  // Eight draws per particle, in this order: velocity, age, red, green.
  for (int n = 0; n < star_particle_count; ++n) {
    init_star(star_particles[n]);
    star_colours[n][0] = static_cast<uint8_t>(demo_rand() % 224);
    star_colours[n][1] = static_cast<uint8_t>(224 + demo_rand() % 32);
    star_colours[n][2] = 63;
    star_colours[n][3] = 127;
  }
}

void walking_figure_step(double) {
  for (StarParticle& p : star_particles) {
    p.x += p.vx;
    p.y += p.vy;
    p.z += p.vz;
    if (p.z > relaunch_z) respawn_star(p);  // shown at the emitter after this step
  }
}

void walking_figure_draw() {
  const double t = demo.time_angle;
  draw_front_faces_filled();
  glTranslatef(0.0f, 0.0f, -15.0f);  // the emitter, for the rest of the frame
  colour_feeds_material();

  // Additive sprites with no depth: the ring and the figure always cover them.
  glEnable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, star_texture);
  glDisable(GL_DEPTH_TEST);
  draw_star_stream(t);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);

  // Built from radians but handed to the rotations as degrees.
  const float stride_angle = static_cast<float>(2.0 * t);
  draw_ring(stride_angle);
  draw_figure(stride_angle);
}

const StarParticle* walking_figure_stars() { return star_particles; }
const uint8_t (*walking_figure_star_colours())[4] { return star_colours; }
int walking_figure_ring_slab_count() { return ring_slab_count; }
