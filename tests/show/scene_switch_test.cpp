#include <GL/gl.h>
#include <gtest/gtest.h>

#include "runtime/demo_state.h"
#include "show/scene_table.h"
#include "show/timeline.h"
#include "tests/runtime/render_test_support.h"

namespace {

// Frames walk the show in order; each switch must happen on exactly the first
// frame of a row that names another scene, and the scene must consume the flag
// in that same frame.
TEST(SceneSwitch, HappensOnTheFirstFrameOfANewScenesRow) {
  open_offscreen(160, 120);
  demo.current_scene = -1;
  demo.scene_changed = true;

  offscreen_render_at(0);
  EXPECT_EQ(demo.current_scene, scene_waving_sheet);
  EXPECT_FALSE(demo.scene_changed) << "scene 5 must run its activation on the first frame";

  int switches = 0;
  int previous = demo.current_scene;
  for (int row = 1; row < timeline_rows; ++row) {
    const uint32_t start = timeline[row].start_ms;
    offscreen_render_at(start - 1);
    EXPECT_EQ(demo.current_scene, timeline[row - 1].scene) << "row " << row;
    offscreen_render_at(start);
    EXPECT_EQ(demo.current_scene, timeline[row].scene) << "row " << row;
    EXPECT_FALSE(demo.scene_changed) << "row " << row;
    if (demo.current_scene != previous) ++switches;
    previous = demo.current_scene;
  }
  EXPECT_EQ(switches, 12);  // thirteen showings, the first one entered at frame 0
}

TEST(SceneSwitch, TheFrameBeforeTheNewSceneActivatesStillClearsWithTheOldColour) {
  open_offscreen(160, 120);
  demo.current_scene = -1;
  demo.scene_changed = true;
  // Each activation sets its own clear colour; sample what is left after the
  // last frame of one scene and after the first frame of the next.
  offscreen_render_at(13999);
  GLfloat before[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, before);
  demo.scene_changed = false;
  offscreen_render_at(14000);
  EXPECT_EQ(demo.current_scene, scene_fractal_morph);
  GLfloat after_switch[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, after_switch);
  // Re-activating scene 5 restores exactly the colour the previous frame used.
  demo.current_scene = -1;
  offscreen_render_at(13999);
  GLfloat again[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, again);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(before[i], again[i]);
}

TEST(SceneSwitch, NoSwitchBetweenRowsOfTheSameShowing) {
  open_offscreen(160, 120);
  offscreen_render_at(25500);  // scene 7 fade-in: a switch
  ASSERT_EQ(demo.current_scene, scene_cube_tunnel);
  for (uint32_t t : {25600u, 25700u, 40000u, 49500u, 49699u}) {
    demo.scene_changed = false;
    offscreen_render_at(t);
    EXPECT_EQ(demo.current_scene, scene_cube_tunnel);
    EXPECT_FALSE(demo.scene_changed) << t;
  }
}

TEST(SceneSwitch, FadeOneIsBlackAtTheStartOfEveryFadeIn) {
  open_offscreen(160, 120);
  for (int row = 0; row < timeline_rows; row += 3) {
    offscreen_render_at(timeline[row].start_ms);
    EXPECT_EQ(count_lit_pixels(0), 0) << "row " << row;
  }
}

}  // namespace
