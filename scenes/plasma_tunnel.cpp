// Scene 0: plasma tunnel and cube lattice.
//
// Every frame is a function of time_angle alone: the scene keeps no animation
// state, so its second showing continues the same motion. The pattern is
// recomputed into a fixed scratch image and replaces the image of the one
// texture object, which is made on the scene's first draw.
#include "scenes/plasma_tunnel.h"

#include <cmath>

#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "runtime/scene_setup.h"

namespace {

GLuint plasma_texture = 0;
uint8_t plasma_image[plasma_size * plasma_size * 3];

constexpr double inverse_pi = 0.3183098861837907;
constexpr double funnel_radius = 5.3;

// The bracket below stays within [-2, 2], so every byte lies in 2..254.
void compute_plasma(double t) {
  const float s1 = static_cast<float>(std::sin(0.5 * t));
  const float c7 = static_cast<float>(std::cos(0.7 * t));
  const float d = static_cast<float>(c7 + 2.0);
  for (int i = 0; i < plasma_size; ++i) {
    const double column_wave = std::sin(i * inverse_pi + s1);
    for (int j = 0; j < plasma_size; ++j) {
      const double v = 128.0 + 63.0 * (std::cos(j + static_cast<double>(s1)) *
                                           std::sin(j + i / static_cast<double>(d)) +
                                       column_wave * std::sin(j * inverse_pi + c7));
      const uint8_t byte = static_cast<uint8_t>(static_cast<int>(v));
      uint8_t* texel = plasma_image + 3 * (plasma_size * j + i);
      texel[0] = byte;
      texel[1] = byte;
      texel[2] = byte;
    }
  }
}

// The texture object and its filters are made once; every frame gives it the
// whole new image. (Replacing only the texels measured slower on the software
// renderer, by about 4 ms a frame: the RGB texels take a slower path into the
// texture's storage than a fresh image does.)
void upload_plasma() {
  if (plasma_texture == 0) {
    glGenTextures(1, &plasma_texture);
    glBindTexture(GL_TEXTURE_2D, plasma_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  } else {
    glBindTexture(GL_TEXTURE_2D, plasma_texture);
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, plasma_size, plasma_size, 0, GL_RGB, GL_UNSIGNED_BYTE,
               plasma_image);
}

// Seen from the wide end: the rim lies outside the view and the eye looks into
// the funnel towards its apex, which moves between 12 and 26 units away.
void draw_funnel(double t) {
  glBegin(GL_TRIANGLE_FAN);
  // The centre takes whatever normal was given last.
  glColor3f(0.9f, 0.9f, 0.9f);
  glTexCoord2f(0.5f, 0.5f);
  glVertex3f(0.0f, 0.0f, static_cast<float>(7.0 * std::sin(t) - 14.0));
  for (float a = 0.0f; a < funnel_rim_end; a = static_cast<float>(a + funnel_rim_step)) {
    const double sa = std::sin(static_cast<double>(a));
    const double ca = std::cos(static_cast<double>(a));
    glColor3f(static_cast<float>((std::sin(2.0 * a) + 1.0) / 2.0),
              static_cast<float>((sa + 1.0) / 2.0), 0.9f);
    glTexCoord2f(static_cast<float>((sa + 1.0) / 2.0), static_cast<float>((ca + 1.0) / 2.0));
    glNormal3f(static_cast<float>(-funnel_radius * sa), static_cast<float>(funnel_radius * ca),
               0.0f);
    glVertex3f(static_cast<float>(funnel_radius * sa), static_cast<float>(-funnel_radius * ca),
               0.0f);
  }
  glEnd();
}

void draw_lattice(double t) {
  glPushMatrix();
  glRotatef(180.0f, static_cast<float>(std::cos(0.2 * t + 0.4)),
            static_cast<float>(std::sin(0.7 * t + 0.5)), static_cast<float>(std::sin(0.5 * t)));
  // Float steps of 0.8 from -1.6 while below 1.61: five places per axis.
  for (float w = -1.6f; w < 1.61; w = static_cast<float>(w + 0.8)) {
    for (float v = -1.6f; v < 1.61; v = static_cast<float>(v + 0.8)) {
      for (float u = -1.6f; u < 1.61; u = static_cast<float>(u + 0.8)) {
        glPushMatrix();
        glColor3f(static_cast<float>((u + 2.0) / 4.0), static_cast<float>((v + 2.0) / 4.0),
                  static_cast<float>((w + 2.0) / 4.0));
        glTranslatef(u, v, w);
        const float s = static_cast<float>(0.2 + 0.1 * std::sin(1.9 * t + w + v + u));
        glScalef(s, s, s);
        glCallList(bevel_cube_list);
        glPopMatrix();
      }
    }
  }
  glPopMatrix();
}

}  // namespace

constexpr SceneActivation plasma_tunnel_activation = {
    .clear_colour = {0.0f, 0.0f, 0.0f, 0.5f},
    .material_specular = {0.8f, 0.8f, 0.8f, 1.0f},
    .shininess = 50.0f,
    .material_diffuse = {0.6f, 0.6f, 0.6f, 1.0f},
    .light1 = {.position = {2.0f, 4.0f, 5.0f, 1.0f},
               .ambient = {0.2f, 0.2f, 0.2f, 1.0f},
               .diffuse = {0.5f, 0.5f, 0.5f, 1.0f},
               .specular = {1.0f, 1.0f, 1.0f, 1.0f}},
    .light2 = nullptr,
};

void plasma_tunnel_draw() {
  const double t = demo.time_angle;
  draw_front_faces_filled();
  glTranslatef(0.0f, 0.0f, -5.0f);  // for the rest of the frame
  colour_feeds_material();

  glPushMatrix();
  compute_plasma(t);
  upload_plasma();  // leaves the texture bound
  glEnable(GL_TEXTURE_2D);
  glRotatef(static_cast<float>(37.0 * t), 0.0f, 0.0f, 1.0f);
  draw_funnel(t);
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();

  draw_lattice(t);
}

const uint8_t* plasma_tunnel_image() { return plasma_image; }
GLuint plasma_tunnel_texture() { return plasma_texture; }
