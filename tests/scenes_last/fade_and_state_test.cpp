// What every one of the four scenes owes the frame loop: the veil (fade 1
// black, fade 0 the picture) and the GL state it leaves for the next frame.
#include <gtest/gtest.h>

#include "scene_test_support.h"
#include "scenes/plasma_tunnel.h"

namespace scenes_last {
namespace {

struct Showing {
  const char* name;
  int scene;
  uint32_t fade_in_ms;  // first frame of a showing: fade 1
  uint32_t hold_ms;     // a moment inside the hold: fade 0
};

const Showing showings[] = {
    {"walking figure", 4, 85800, 88000},   {"walking figure again", 4, 125000, 130000},
    {"cube creatures", 3, 93700, 96000},   {"cube creatures again", 3, 115000, 117000},
    {"plasma tunnel", 0, 109600, 112000},  {"plasma tunnel again", 0, 120000, 123000},
    {"closing credits", 6, 137000, 160000},
};

TEST(LastScenesFade, FadeOneIsBlackAndFadeZeroShowsThePicture) {
  ASSERT_TRUE(open_host());
  for (const Showing& s : showings) {
    SCOPED_TRACE(s.name);
    render_activation_at(s.fade_in_ms);
    EXPECT_EQ(demo.current_scene, s.scene);
    EXPECT_FALSE(demo.scene_changed) << "the activation frame consumes the switch";
    EXPECT_EQ(brightest_byte(), 0) << "fade 1 covers the view in black";
    offscreen_render_at(s.hold_ms);
    EXPECT_GT(pixels_above(40), frame_width * frame_height / 50) << "fade 0 leaves the picture";
  }
}

struct HalfFade {
  const char* name;
  uint32_t activation_ms;
  uint32_t half_ms;   // fade 0.5
  uint32_t clear_ms;  // a nearby moment with fade 0
};

// The veil darkens by its alpha (source alpha, one minus source alpha); the
// closing scene's veil too, so that it fades in from black.
const HalfFade half_fades[] = {
    {"plasma tunnel fade-out", 114950, 114950, 114899},
    {"closing credits fade-in", 137000, 137100, 137210},
};

long frame_sum() {
  long sum = 0;
  for (int i = 0; i < frame_width * frame_height; ++i) {
    for (int c = 0; c < 3; ++c) sum += offscreen_pixels()[i * 4 + c];
  }
  return sum;
}

TEST(LastScenesFade, HalfFadeHalvesThePicture) {
  ASSERT_TRUE(open_host());
  for (const HalfFade& h : half_fades) {
    SCOPED_TRACE(h.name);
    render_activation_at(h.activation_ms);
    offscreen_render_at(h.half_ms);
    const long veiled = frame_sum();
    offscreen_render_at(h.clear_ms);
    const long clear = frame_sum();
    ASSERT_GT(clear, 0);
    EXPECT_NEAR(static_cast<double>(veiled) / static_cast<double>(clear), 0.5, 0.08);
  }
}

struct LeftState {
  const char* name;
  uint32_t hold_ms;
  double modelview_z;  // the translation left in force at the end of the frame
};

const LeftState left_states[] = {
    {"walking figure", 88000, -15.0},
    {"cube creatures", 96000, -6.0},
    {"plasma tunnel", 112000, -5.0},
    {"closing credits", 160000, -5.0},
};

TEST(LastScenesGlState, EveryFrameLeavesTheSameGlState) {
  ASSERT_TRUE(open_host());
  for (const LeftState& s : left_states) {
    SCOPED_TRACE(s.name);
    render_activation_at(s.hold_ms);
    offscreen_render_at(s.hold_ms + 20);
    for (GLenum on : {GL_LIGHTING, GL_LIGHT1, GL_CULL_FACE, GL_COLOR_MATERIAL, GL_DEPTH_TEST, GL_NORMALIZE}) {
      EXPECT_TRUE(glIsEnabled(on)) << "capability 0x" << std::hex << on;
    }
    for (GLenum off : {GL_TEXTURE_2D, GL_BLEND, GL_LIGHT0}) {
      EXPECT_FALSE(glIsEnabled(off)) << "capability 0x" << std::hex << off;
    }
    GLint source = 0;
    GLint destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    GLint stack_depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stack_depth);
    EXPECT_EQ(stack_depth, 1) << "every push is popped";
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(modelview[i], (i % 5 == 0) ? 1.0f : 0.0f) << "entry " << i;
    EXPECT_EQ(modelview[12], 0.0f);
    EXPECT_EQ(modelview[13], 0.0f);
    EXPECT_EQ(modelview[14], static_cast<float>(s.modelview_z));
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_SMOOTH);
  }
}

}  // namespace
}  // namespace scenes_last
