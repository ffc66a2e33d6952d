// Every scene under the frame's fade veil (fade 1 black, fade 0 the picture),
// the activation's values and the GL state a frame leaves for the next one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/offscreen/offscreen_host.h"
#include "runtime/demo_state.h"
#include "runtime/render_resources.h"
#include "scenes/cube_star.h"
#include "scenes/cube_tunnel.h"
#include "scenes/fractal_morph.h"
#include "scenes/plasma_tunnel.h"
#include "scenes/waving_sheet.h"
#include "show/scene_table.h"
#include "tests/scenes/scene_probe.h"

namespace {

struct SceneCase {
  const char* name;
  SceneDraw draw;
  uint32_t hold_ms;          // a moment of the scene's hold on the timeline
  uint32_t switch_ms;        // the first frame of its first showing
  float clear[4];            // activation: clear colour
  float light1_position[4];  // activation: light 1, eye space
  float light1_diffuse[4];
  float light1_specular[4];
  float depth_of_view;  // z of the translation the frame ends with
  bool second_light;    // light 2 on, from its activation to the next scene's
};

const SceneCase scene_cases[] = {
    {"waving sheet",
     waving_sheet_draw,
     6000,
     0,
     {0.3f, 0.3f, 0.4f, 0.5f},
     {2, 2, 7, 1},
     {0.5f, 0.5f, 0.5f, 1},
     {1, 1, 1, 1},
     -5,
     false},
    {"fractal morph",
     fractal_morph_draw,
     20000,
     14000,
     {0.5f, 0.5f, 0.7f, 0.5f},
     {4, 4, 7, 1},
     {0.7f, 0.7f, 0.7f, 1},
     {0.4f, 0.4f, 0.4f, 1},
     -5,
     false},
    {"cube tunnel",
     cube_tunnel_draw,
     30000,
     25500,
     {0, 0, 0, 0.5f},
     {5, 2, 7, 1},
     {0.5f, 0.5f, 0.5f, 1},
     {0.7f, 0.7f, 0.7f, 1},
     -5,
     true},
    {"cube star",
     cube_star_draw,
     55000,
     49700,
     {0.3f, 0.3f, 0.4f, 0.5f},
     {4, 4, 7, 1},
     {0.7f, 0.7f, 0.7f, 1},
     {0.7f, 0.7f, 0.7f, 1},
     -10,
     false},
};

// The GL state every frame leaves for the next, whichever scene drew it: what
// is on and off (light 2 only where the scene shown has a second light), the
// veil's blending, every push popped, the modelview at the scene's own
// translation to depth_z, colour material, fill and smooth shading.
void expect_the_agreed_state(float depth_z, bool second_light) {
  for (GLenum on :
       {GL_LIGHTING, GL_LIGHT1, GL_CULL_FACE, GL_COLOR_MATERIAL, GL_DEPTH_TEST, GL_NORMALIZE}) {
    EXPECT_TRUE(glIsEnabled(on)) << "capability 0x" << std::hex << on;
  }
  for (GLenum off : {GL_BLEND, GL_TEXTURE_2D, GL_LIGHT0, GL_MAP2_VERTEX_3, GL_MAP2_COLOR_4,
                     GL_AUTO_NORMAL, GL_ALPHA_TEST}) {
    EXPECT_FALSE(glIsEnabled(off)) << "capability 0x" << std::hex << off;
  }
  EXPECT_EQ(glIsEnabled(GL_LIGHT2) == GL_TRUE, second_light) << "light 2";
  GLint source = 0, destination = 0;
  glGetIntegerv(GL_BLEND_SRC, &source);
  glGetIntegerv(GL_BLEND_DST, &destination);
  EXPECT_EQ(source, GL_SRC_ALPHA);
  EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);

  GLint stack_depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stack_depth);
  EXPECT_EQ(stack_depth, 1) << "every push is popped";
  GLfloat modelview[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  for (int i = 0; i < 16; ++i) {
    const float expected = i == 14 ? depth_z : (i % 5 == 0 ? 1.0f : 0.0f);
    EXPECT_EQ(modelview[i], expected) << "element " << i;
  }
  GLint colour_material = 0;
  glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &colour_material);
  EXPECT_EQ(colour_material, GL_AMBIENT_AND_DIFFUSE);
  GLint polygon_mode[2];
  glGetIntegerv(GL_POLYGON_MODE, polygon_mode);
  EXPECT_EQ(polygon_mode[0], GL_FILL);
  GLint shade = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  EXPECT_EQ(shade, GL_SMOOTH);
}

void PrintTo(const SceneCase& s, std::ostream* os) { *os << s.name; }

class SceneFrame : public ::testing::TestWithParam<SceneCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(open_host()); }
};

TEST_P(SceneFrame, FadeOneIsBlackZeroThePictureAndHalfwayHalvesIt) {
  const SceneCase& s = GetParam();
  activate_scene(s.draw, s.hold_ms);
  draw_scene(s.draw, s.hold_ms, 1.0f);
  EXPECT_EQ(brightest_byte(), 0);

  draw_scene(s.draw, s.hold_ms, 0.0f);
  EXPECT_GT(pixels_above(8), frame_width * frame_height / 10);
  const std::vector<uint8_t> clear_frame = copy_frame();

  // The veil is black with alpha = fade, blended over the picture.
  draw_scene(s.draw, s.hold_ms, 0.5f);
  const std::vector<uint8_t> half_frame = copy_frame();
  int checked = 0;
  for (size_t i = 0; i < clear_frame.size(); ++i) {
    if (i % 4 == 3) continue;
    ASSERT_NEAR(half_frame[i], clear_frame[i] * 0.5, 1.01) << "byte " << i;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_P(SceneFrame, ActivationSetsTheScenesClearColourAndLight) {
  const SceneCase& s = GetParam();
  activate_scene(s.draw, s.hold_ms);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  GLfloat position[4], diffuse[4], specular[4];
  glGetLightfv(GL_LIGHT1, GL_POSITION, position);
  glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
  glGetLightfv(GL_LIGHT1, GL_SPECULAR, specular);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(clear[i], s.clear[i]) << i;
    // Placed under the identity: the light sits where it was given, relative to the eye.
    EXPECT_FLOAT_EQ(position[i], s.light1_position[i]) << i;
    EXPECT_FLOAT_EQ(diffuse[i], s.light1_diffuse[i]) << i;
    EXPECT_FLOAT_EQ(specular[i], s.light1_specular[i]) << i;
  }
  GLfloat shininess = 0;
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_EQ(shininess, 50.0f);
  GLint shade = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  EXPECT_EQ(shade, GL_SMOOTH);
}

TEST_P(SceneFrame, LeavesTheAgreedStateBehind) {
  const SceneCase& s = GetParam();
  activate_scene(s.draw, s.hold_ms);
  draw_scene(s.draw, s.hold_ms + 40, 0.25f);
  // The frame ends at the scene's own translation.
  expect_the_agreed_state(s.depth_of_view, s.second_light);
}

// On the show's own path: each showing starts with a fully black frame (fade 1
// on the switch frame) and the following hold frame shows the picture.
TEST_P(SceneFrame, ShowingStartsBlackOnTheTimeline) {
  const SceneCase& s = GetParam();
  demo.current_scene = -1;
  offscreen_render_at(s.switch_ms);
  EXPECT_EQ(brightest_byte(), 0);
  EXPECT_FALSE(demo.scene_changed);
  offscreen_render_at(s.hold_ms);
  EXPECT_GT(pixels_above(8), frame_width * frame_height / 10);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneFrame, ::testing::ValuesIn(scene_cases),
                         [](const ::testing::TestParamInfo<SceneCase>& param_info) {
                           std::string name = param_info.param.name;
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

TEST(CubeStarFrame, LeavesTheFlowerTextureBound) {
  ASSERT_TRUE(open_host());
  activate_scene(cube_star_draw, 55000);
  draw_scene(cube_star_draw, 55040, 0.0f);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), flower_texture);
}

}  // namespace

// The scenes whose activation is checked through the show's own frame path.
namespace {

struct Showing {
  const char* name;
  SceneId scene;
  uint32_t fade_in_ms;  // first frame of a showing: fade 1
  uint32_t hold_ms;     // a moment inside the hold: fade 0
};

const Showing showings[] = {
    {"walking figure", scene_walking_figure, 85800, 88000},
    {"walking figure again", scene_walking_figure, 125000, 130000},
    {"cube creatures", scene_cube_creatures, 93700, 96000},
    {"cube creatures again", scene_cube_creatures, 115000, 117000},
    {"plasma tunnel", scene_plasma_tunnel, 109600, 112000},
    {"plasma tunnel again", scene_plasma_tunnel, 120000, 123000},
    {"closing credits", scene_closing_credits, 137000, 160000},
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
    expect_the_agreed_state(static_cast<float>(s.modelview_z), false);
  }
}

}  // namespace
