// The fade veil on its own: black at alpha `fade` over whatever the frame holds,
// skipped as a quad where it could change nothing, with the same state left
// behind either way.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/scene_setup.h"
#include "tests/runtime/render_test_support.h"

namespace {

constexpr int width = 64;
constexpr int height = 48;
constexpr uint8_t grey = 200;  // the picture under the veil

std::vector<uint8_t> frame_rgb() {
  glFinish();
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = offscreen_pixel(x, y);
      rgb.insert(rgb.end(), p, p + 3);
    }
  }
  return rgb;
}

struct VeilCase {
  float fade;
  int lowest, highest;  // what every colour byte must come out as
};

// The smallest fades still darken (the quad is drawn for every fade above 0);
// fade 0 leaves every byte as it was.
const VeilCase veil_cases[] = {
    {0.0f, grey, grey},
    {0.01f, grey - 3, grey - 1},
    {0.5f, grey / 2 - 1, grey / 2 + 1},
    {1.0f, 0, 0},
};

TEST(FadeVeil, DarkensByItsAlphaAndLeavesThePictureAtFadeZero) {
  open_offscreen(width, height);
  // A view of -1..1 each way: the veil's quad, 4 wide and 2 high, covers it.
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  // Unlit and untextured, so the veil's colour is exactly black at its alpha.
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  for (const VeilCase& c : veil_cases) {
    SCOPED_TRACE(testing::Message() << "fade " << c.fade);
    glClearColor(grey / 255.0f, grey / 255.0f, grey / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    draw_fade_veil(c.fade, 0.0f);
    int out_of_range = 0;
    for (uint8_t v : frame_rgb()) out_of_range += v < c.lowest || v > c.highest;
    EXPECT_EQ(out_of_range, 0);
  }
}

// The next frame must not depend on whether the quad was drawn: blending off
// with the veil's factors, depth test on, the veil's colour current.
TEST(FadeVeil, LeavesTheSameStateWhetherOrNotItsQuadIsDrawn) {
  open_offscreen(width, height);
  for (float fade : {0.0f, 0.25f}) {
    SCOPED_TRACE(testing::Message() << "fade " << fade);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);  // what an additive scene leaves
    glEnable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glLoadIdentity();
    draw_fade_veil(fade, 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[2], 0.0f);
    EXPECT_EQ(colour[3], fade);
  }
}

}  // namespace
