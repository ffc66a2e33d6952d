// Scene 0: the pattern computed each frame into the one texture, the funnel
// filling the view, and the lattice coloured by place.
#include "scenes/plasma_tunnel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/scenes/scene_probe.h"

namespace {

constexpr int plasma_bytes = plasma_size * plasma_size * 3;

TEST(PlasmaTunnel, PatternBytesStayWithinTwoTo254AndAreGrey) {
  ASSERT_TRUE(open_host());
  render_activation_at(109800);
  int lowest = 255;
  int highest = 0;
  for (uint32_t ms = 109800; ms < 125000; ms += 397) {
    if (ms >= 115000 && ms < 120000) continue;  // scene 3 in between
    offscreen_render_at(ms);
    const uint8_t* image = plasma_tunnel_image();
    for (int i = 0; i < plasma_bytes; i += 3) {
      ASSERT_EQ(image[i], image[i + 1]);
      ASSERT_EQ(image[i], image[i + 2]);
      lowest = std::min<int>(lowest, image[i]);
      highest = std::max<int>(highest, image[i]);
    }
  }
  EXPECT_GE(lowest, 2);
  EXPECT_LE(highest, 254);
  EXPECT_LT(lowest, 40) << "the pattern spans most of the range";
  EXPECT_GT(highest, 215);
}

// The byte of column i, row j at clock angle t.
int pattern_byte(double t, int i, int j) {
  const float s1 = static_cast<float>(std::sin(0.5 * t));
  const float c7 = static_cast<float>(std::cos(0.7 * t));
  const float d = static_cast<float>(c7 + 2.0);
  const double a = std::sin(i * 0.3183098861837907 + s1);
  const double v = 128.0 + 63.0 * (std::cos(j + static_cast<double>(s1)) *
                                       std::sin(j + i / static_cast<double>(d)) +
                                   a * std::sin(j * 0.3183098861837907 + c7));
  return static_cast<int>(v);
}

TEST(PlasmaTunnel, ColumnsRunAlongSAndRowsAlongTAndTheTextureCarriesTheImage) {
  ASSERT_TRUE(open_host());
  render_activation_at(121234);
  const double t = demo.time_angle;
  const uint8_t* image = plasma_tunnel_image();
  const int places[][2] = {{0, 0}, {63, 0}, {0, 63}, {5, 40}, {40, 5}, {63, 63}, {31, 17}};
  for (const auto& place : places) {
    const int i = place[0];
    const int j = place[1];
    EXPECT_EQ(image[3 * (64 * j + i)], pattern_byte(t, i, j)) << "column " << i << " row " << j;
  }
  // The one texture object holds this very image and stays bound.
  const GLuint texture = plasma_tunnel_texture();
  ASSERT_NE(texture, 0u);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), texture);
  static uint8_t uploaded[plasma_bytes];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, uploaded);
  EXPECT_EQ(std::memcmp(uploaded, image, plasma_bytes), 0);
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 64);

  offscreen_render_at(122000);
  EXPECT_EQ(plasma_tunnel_texture(), texture) << "made once, its image replaced";
  EXPECT_EQ(glIsTexture(texture + 1), GL_FALSE) << "no new texture per frame";
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, uploaded);
  EXPECT_EQ(std::memcmp(uploaded, plasma_tunnel_image(), plasma_bytes), 0);
}

TEST(PlasmaTunnel, FunnelFillsTheWholeView) {
  ASSERT_TRUE(open_host());
  for (uint32_t ms : {110000u, 113000u, 121000u}) {
    SCOPED_TRACE(ms);
    render_activation_at(ms);
    // Rim outside the view and every triangle front-facing: no clear colour shows.
    const int corners[][2] = {
        {1, 1}, {frame_width - 2, 1}, {1, frame_height - 2}, {frame_width - 2, frame_height - 2}};
    for (const auto& c : corners) {
      const Rgb p = pixel(c[0], c[1]);
      EXPECT_GT(p.r + p.g + p.b, 30) << c[0] << "," << c[1];
    }
  }
}

// The lattice's frame: the scene translation and the half-turn about the
// wandering axis.
void place_lattice(double t) {
  glTranslatef(0.0f, 0.0f, -5.0f);
  glRotatef(180.0f, static_cast<float>(std::cos(0.2 * t + 0.4)),
            static_cast<float>(std::sin(0.7 * t + 0.5)), static_cast<float>(std::sin(0.5 * t)));
}

// Lighting adds the same white highlight to every channel, so the channels'
// differences still show the cube's own colour: 0.1 + 0.8 per unit of place.
TEST(PlasmaTunnel, LatticeCubesAreColouredByTheirPlace) {
  ASSERT_TRUE(open_host());
  for (uint32_t ms = 110000; ms < 114800; ms += 600) {
    SCOPED_TRACE(ms);
    render_activation_at(ms);
    const double t = demo.time_angle;
    // The corner nearest the eye is never covered by the others.
    double best_depth = 2.0;
    WindowPoint corner{};
    int signs[3] = {0, 0, 0};
    for (int n = 0; n < 8; ++n) {
      const int sx = (n & 1) ? 1 : -1;
      const int sy = (n & 2) ? 1 : -1;
      const int sz = (n & 4) ? 1 : -1;
      const WindowPoint w = project([&] { place_lattice(t); }, 1.6 * sx, 1.6 * sy, 1.6 * sz);
      if (w.depth < best_depth) {
        best_depth = w.depth;
        corner = w;
        signs[0] = sx;
        signs[1] = sy;
        signs[2] = sz;
      }
    }
    ASSERT_TRUE(corner.inside());
    const Rgb p = pixel_at(corner);
    const int channel[3] = {p.r, p.g, p.b};
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) {
        const int difference = channel[a] - channel[b];
        if (signs[a] == signs[b]) {
          EXPECT_LE(std::abs(difference), 8) << "corner " << signs[0] << signs[1] << signs[2];
        } else if (signs[a] > signs[b]) {
          EXPECT_GT(difference, 50) << "corner " << signs[0] << signs[1] << signs[2];
        }
      }
    }
  }
}

}  // namespace
