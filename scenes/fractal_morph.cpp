// Scene 2: a cloud of 333 small cubes that turns in space and morphs between
// two fractal shapes, the spiral (x-y plane) and the curl (y-z plane), with
// additive flower sprites drifting behind it. Both shapes come from one
// chaos-game run of two iterated function systems driven by the same numbers.
#include "scenes/fractal_morph.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "assets/asset_lookup.h"
#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "runtime/scene_setup.h"

namespace {

MorphPoint morph_points[morph_point_count];

// The first iterations only let the point settle onto the attractors.
constexpr int settling_iterations = 10;

struct AffineMap {
  float xx, xy, x0;  // new x = xx * x + xy * y + x0
  float yx, yy, y0;  // new y = yx * x + yy * y + y0
};

constexpr AffineMap spiral_maps[3] = {
    {0.787879f, -0.424242f, 1.758647f, 0.242424f, 0.859848f, 1.408065f},
    {-0.121212f, 0.257576f, -6.721654f, 0.151515f, 0.05303f, 1.377236f},
    {0.181818f, -0.136364f, 6.086107f, 0.090909f, 0.181818f, 1.568035f},
};
constexpr AffineMap curl_maps[2] = {
    {0.824074f, 0.281428f, -1.88229f, -0.212346f, 0.864198f, -0.110607f},
    {0.088272f, 0.520988f, 0.78536f, -0.463889f, -0.377778f, 8.095795f},
};

// Both coordinates come from the old pair before either is stored.
void apply(const AffineMap& m, float& x, float& y) {
  const double ox = x, oy = y;
  x = static_cast<float>(m.xx * ox + m.xy * oy + m.x0);
  y = static_cast<float>(m.yx * ox + m.yy * oy + m.y0);
}

void build_morph_points() {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  for (int n = 0; n < settling_iterations + morph_point_count; ++n) {
    const int m = demo_rand() % 1024;
    const double r = m * 0.0009775171065493646;  // m / 1023
    apply(r < 0.895652f     ? spiral_maps[0]
          : r < 0.94782597f ? spiral_maps[1]
                            : spiral_maps[2],
          x1, y1);
    apply(r < 0.787473f ? curl_maps[0] : curl_maps[1], x2, y2);
    if (n < settling_iterations) continue;
    MorphPoint& p = morph_points[n - settling_iterations];
    p.spiral_x = static_cast<float>(0.4 * x1);
    p.spiral_y = static_cast<float>(0.4 * y1 - 2.0);
    p.spiral_z = 0.0f;
    p.curl_x = 0.0f;
    p.curl_y = static_cast<float>(0.5 * x2);
    p.curl_z = static_cast<float>(0.5 * y2 - 2.0);
  }
}

// A 10 s cycle on the program clock: spiral to curl (0-3 s), curl held (3-5 s),
// curl back to spiral (5-8 s), spiral held (8-10 s).
float morph_angle_at(uint32_t elapsed_ms) {
  const uint32_t e = elapsed_ms % 10000u;
  constexpr double step = 0.0010471975511965976;  // pi / 3000 per millisecond
  if (e < 3000) return static_cast<float>(e * step);
  if (e < 5000) return static_cast<float>(std::numbers::pi);
  if (e < 8000) return static_cast<float>((e - 5000) * step + std::numbers::pi);
  return 0.0f;
}

void draw_sprites(double t) {
  glEnable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, flower_texture);
  // Without depth the sprites leave the depth buffer clear: every cube drawn
  // later covers them, so they always lie behind the cloud.
  glDisable(GL_DEPTH_TEST);
  for (int i = 0; i < 127; ++i) {
    const double k = i * 0.039215688f;
    glPushMatrix();
    glTranslatef(static_cast<GLfloat>(2.0 * std::sin(k + 13.1 * std::sin(k) + 0.3 * t)),
                 static_cast<GLfloat>(3.0 * std::sin(3.3 * k + 0.2 * t)),
                 static_cast<GLfloat>(4.0 * std::sin(12.3 * k + std::sin(5.2 * k) + 0.5 * t)));
    glColor4f(1.0f, 1.0f, 1.0f, 0.4f);
    draw_sprite(0.4f);
    glPopMatrix();
  }
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}

GLfloat blend(float wa, float a, float wb, float b) {
  return static_cast<GLfloat>(static_cast<double>(wa) * a + static_cast<double>(wb) * b);
}

void draw_cloud(double t, float morph_angle) {
  glPushMatrix();
  rotate_about_moving_axis(180.0f, t, [](double u) {
    return Axis{static_cast<GLfloat>(std::sin(u)), static_cast<GLfloat>(std::sin(1.2 * u)),
                static_cast<GLfloat>(std::sin(0.8 * u))};
  });
  glColor3f(0.5f, 0.4f, 0.7f);
  const float w_spiral = static_cast<float>((1.0 + std::cos(morph_angle)) / 2.0);
  const float w_curl = static_cast<float>((1.0 + std::cos(morph_angle + std::numbers::pi)) / 2.0);
  for (int n = 0; n < morph_point_count; ++n) {
    const MorphPoint& p = morph_points[n];
    glPushMatrix();
    glTranslatef(blend(w_spiral, p.spiral_x, w_curl, p.curl_x),
                 blend(w_spiral, p.spiral_y, w_curl, p.curl_y),
                 blend(w_spiral, p.spiral_z, w_curl, p.curl_z));
    glScalef(0.04f, 0.04f, 0.04f);
    glRotatef(180.0f, static_cast<GLfloat>(std::sin(1.5 * t + n)),
              static_cast<GLfloat>(std::sin(1.2 * t)),
              static_cast<GLfloat>(std::sin(1.3 * t + 0.2)));
    glCallList(bevel_cube_list);
    glPopMatrix();
  }
  glPopMatrix();
}

}  // namespace

constexpr SceneActivation fractal_morph_activation = {
    .clear_colour = {0.5f, 0.5f, 0.7f, 0.5f},
    .material_specular = {0.8f, 0.8f, 0.8f, 1.0f},
    .shininess = 50.0f,
    .material_diffuse = {0.6f, 0.6f, 0.6f, 1.0f},
    .light1 = {.position = {4.0f, 4.0f, 7.0f, 1.0f},
               .ambient = {0.2f, 0.2f, 0.2f, 1.0f},
               .diffuse = {0.7f, 0.7f, 0.7f, 1.0f},
               .specular = {0.4f, 0.4f, 0.4f, 1.0f}},
    .light2 = nullptr,
};

void fractal_morph_init() {
  build_morph_points();
  load_asset_texture(asset_flower, &flower_texture);
}

void fractal_morph_draw() {
  const double t = demo.time_angle;
  const float morph_angle = morph_angle_at(demo.elapsed_ms);
  draw_front_faces_filled();
  colour_feeds_material();
  glTranslatef(0.0f, 0.0f, -5.0f);
  draw_sprites(t);
  draw_cloud(t, morph_angle);
}

const MorphPoint* fractal_morph_points() { return morph_points; }
