// Scene 3: cube creatures.
//
// All creature motion advances once per step, 1/60 s of the show's clock,
// not once per drawn frame: the bodies' turning, the arms'
// lag (three update stages per ring, walked from the outer ring inwards) and
// the decay of the swell are counted in steps, each at its step's time_angle.
// The backdrop and the small creatures' paths round the centre follow the
// frame's time_angle.
#include "scenes/cube_creatures.h"

#include <GL/gl.h>

#include <cmath>

#include "assets/asset_lookup.h"
#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "runtime/scene_setup.h"

namespace {

Creature creatures[creature_total];
int32_t creature_count = 0;
float swarm_offset[3] = {0.0f, 0.0f, 0.0f};
GLuint backdrop_texture = 0;

// The music's sync value that makes every creature swell: the letter 'b'.
constexpr uint8_t pulse_sync = 98;

// Unit direction of arm m: +x, -x, +y, -y, +z, -z.
constexpr float arm_directions[creature_arm_directions][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                                              {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};

// Rest pose: angles 0, pulses 1, arms straight. Ring k sits at D(k) from the
// centre with size Z(k): D(0) = 1, Z(0) = 0.8, D += Z, Z *= 0.8.
void reset_creatures() {
  creature_count = 0;
  for (Creature& c : creatures) {
    c.angle_x = 0.0f;
    c.angle_y = 0.0f;
    c.angle_z = 0.0f;
    c.size = 0.15f;
    c.pulse = 1.0f;
    c.segment_count = creature_segments;
    float distance = 1.0f;
    float ring_scale = 0.8f;
    for (int k = 0; k < creature_arm_rings; ++k) {
      for (int m = 0; m < creature_arm_directions; ++m) {
        ArmSegment& s = c.segments[creature_arm_directions * k + m];
        for (int a = 0; a < 3; ++a) {
          s.rest[a] = distance * arm_directions[m][a];
          s.angle[a] = 0.0f;
          s.angle_delay1[a] = 0.0f;
          s.angle_delay2[a] = 0.0f;
        }
        s.pulse_delay1 = 1.0f;
        s.pulse_delay2 = 1.0f;
        s.scale = ring_scale;
        s.pulse = 1.0f;
      }
      distance = distance + ring_scale;
      ring_scale = static_cast<float>(ring_scale * 0.8);
    }
    ++creature_count;
  }
  creatures[0].size = 0.6f;
}

void copy3(float (&to)[3], const float (&from)[3]) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

// Each ring takes its input from the ring inside it three stages later. Walking
// from the outer ring inwards means ring k - 1 still holds last step's values
// when ring k reads them: ring k shows the body's pose of 3 * (k + 1) steps ago.
void advance_arm_delay(Creature& c) {
  const float body_angle[3] = {c.angle_x, c.angle_y, c.angle_z};
  for (int k = creature_arm_rings - 1; k >= 0; --k) {
    for (int m = 0; m < creature_arm_directions; ++m) {
      ArmSegment& s = c.segments[creature_arm_directions * k + m];
      copy3(s.angle, s.angle_delay1);
      s.pulse = s.pulse_delay1;
      copy3(s.angle_delay1, s.angle_delay2);
      s.pulse_delay1 = s.pulse_delay2;
      if (k > 0) {
        const ArmSegment& inner = c.segments[creature_arm_directions * (k - 1) + m];
        copy3(s.angle_delay2, inner.angle);
        s.pulse_delay2 = inner.pulse;
      } else {
        copy3(s.angle_delay2, body_angle);
        s.pulse_delay2 = c.pulse;
      }
    }
  }
}

void update_creatures(double t) {
  for (int i = 0; i < creature_count; ++i) advance_arm_delay(creatures[i]);

  Creature& centre = creatures[0];
  centre.angle_x = static_cast<float>(centre.angle_x + 1.6 * std::sin(1.1 * t));
  centre.angle_y = static_cast<float>(centre.angle_y + 1.5 * std::cos(0.5 * t + 2.423));
  centre.angle_z = static_cast<float>(centre.angle_z + 1.3 * std::sin(0.7 * t));
  for (int i = 1; i < creature_count; ++i) {
    Creature& c = creatures[i];
    c.angle_x = static_cast<float>(c.angle_x + 1.5 * std::sin(1.1 * t + 0.1 * i));
    c.angle_y = static_cast<float>(c.angle_y + 1.2 * std::cos(0.5 * t + 2.423));
    c.angle_z = static_cast<float>(c.angle_z + 0.9 * std::sin(0.7 * t + 0.08 * i));
  }

  // Only a 'b' is consumed; any other value is left for whoever reads it next.
  if (demo.sync_byte.load() == pulse_sync) {
    for (int i = 0; i < creature_count; ++i) creatures[i].pulse = 1.4f;
    demo.sync_byte.store(0);
  }
  for (int i = 0; i < creature_count; ++i) {
    creatures[i].pulse = static_cast<float>((creatures[i].pulse - 1.0) * 0.935 + 1.0);
  }
}

void rotate_zyx(float x, float y, float z) {
  glRotatef(z, 0.0f, 0.0f, 1.0f);
  glRotatef(y, 0.0f, 1.0f, 0.0f);
  glRotatef(x, 1.0f, 0.0f, 0.0f);
}

void uniform_scale(float f) { glScalef(f, f, f); }

// Every arm cube turns about the body's centre, not about its inner neighbour.
void draw_creature(const Creature& c) {
  glPushMatrix();
  rotate_zyx(c.angle_x, c.angle_y, c.angle_z);
  uniform_scale(c.size);
  uniform_scale(0.5f);
  uniform_scale(c.pulse);
  glCallList(bevel_cube_list);
  glPopMatrix();

  for (int n = 0; n < c.segment_count; ++n) {
    const ArmSegment& s = c.segments[n];
    glPushMatrix();
    rotate_zyx(s.angle[0], s.angle[1], s.angle[2]);
    uniform_scale(c.size);
    glTranslatef(s.rest[0], s.rest[1], s.rest[2]);
    uniform_scale(0.5f);
    uniform_scale(s.scale);
    uniform_scale(s.pulse);
    glCallList(bevel_cube_list);
    glPopMatrix();
  }
}

// A 4 x 4 grid of wobbling quads, 24 units in front of the eye, unlit. The
// strip runs on from one row's end to the next row's start; the joining quads
// face away and are culled.
void draw_backdrop(double t) {
  float backdrop_row_x[5];
  float backdrop_row_y[5];
  for (int i = 0; i < 5; ++i) {
    backdrop_row_x[i] = static_cast<float>(12.0 * i - 24.0 + 3.0 * std::sin(t));
    backdrop_row_y[i] = static_cast<float>(18.0 + 3.0 * std::cos(t + i));
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, backdrop_texture);
  glDisable(GL_LIGHTING);
  glPushMatrix();
  glColor3f(1.0f, 1.0f, 1.0f);
  glTranslatef(0.0f, 0.0f, -14.0f);
  glBegin(GL_QUAD_STRIP);
  for (int j = 1; j <= 4; ++j) {
    for (int k = 0; k <= 4; ++k) {
      glTexCoord2f(static_cast<float>(0.2 * k), static_cast<float>(0.2 * (j - 1)));
      glVertex3f(backdrop_row_x[k], backdrop_row_y[k], 0.0f);
      const float x = static_cast<float>(12.0 * k - 24.0 + 3.0 * std::sin(2.7 * t + j));
      const float y = static_cast<float>(18.0 - 9.0 * j + 3.0 * std::cos(1.3 * t + k));
      glTexCoord2f(static_cast<float>(0.2 * k), static_cast<float>(0.2 * j));
      glVertex3f(x, y, 0.0f);
      backdrop_row_x[k] = x;
      backdrop_row_y[k] = y;
    }
  }
  glEnd();
  glPopMatrix();
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
}

}  // namespace

// GL state only; the creatures are reset by cube_creatures_start.
constexpr SceneActivation cube_creatures_activation = {
    .clear_colour = {0.0f, 0.0f, 0.0f, 0.5f},
    .material_specular = {0.8f, 0.8f, 0.8f, 1.0f},
    .shininess = 23.0f,
    .material_diffuse = {0.6f, 0.6f, 0.6f, 1.0f},
    .light1 = {.position = {2.0f, 2.0f, 4.0f, 1.0f},
               .ambient = {0.2f, 0.2f, 0.2f, 1.0f},
               .diffuse = {0.5f, 0.5f, 0.5f, 1.0f},
               .specular = {0.6f, 0.6f, 0.6f, 1.0f}},
    .light2 = nullptr,
};

void cube_creatures_init() { load_asset_texture(asset_veins, &backdrop_texture); }

void cube_creatures_start(uint32_t) {
  reset_creatures();
  swarm_offset[0] = 0.0f;
  swarm_offset[1] = 0.0f;
  swarm_offset[2] = -6.0f;
}

void cube_creatures_step(double time_angle) { update_creatures(time_angle); }

void cube_creatures_draw() {
  const double t = demo.time_angle;
  draw_front_faces_filled();
  colour_feeds_material();

  glPushMatrix();
  glTranslatef(0.0f, 0.0f, -10.0f);
  draw_backdrop(t);
  glPopMatrix();

  glTranslatef(swarm_offset[0], swarm_offset[1], swarm_offset[2]);  // for the rest of the frame

  glColor3f(0.3f, 0.1f, 0.4f);
  draw_creature(creatures[0]);
  // The small ones circle the centre at distance 3, each on its own tumbling path,
  // all in one colour.
  glColor3f(0.4f, 0.1f, 0.3f);
  for (int i = 1; i < creature_count; ++i) {
    glPushMatrix();
    glRotatef(237.0f, static_cast<float>(std::cos(0.37 * t + 0.47 * i)),
              static_cast<float>(std::sin(1.07 * i + 0.41 * t)),
              static_cast<float>(std::sin(1.3 * i + 0.671 * t)));
    glTranslatef(3.0f, 0.0f, 0.0f);
    draw_creature(creatures[i]);
    glPopMatrix();
  }
}

const Creature& cube_creatures_creature(int i) { return creatures[i]; }
int cube_creatures_count() { return creature_count; }
