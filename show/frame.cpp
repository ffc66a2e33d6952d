#include "show/frame.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "runtime/demo_state.h"
#include "runtime/scene_setup.h"
#include "show/scene_table.h"
#include "show/step_clock.h"
#include "show/timeline.h"

namespace {

StepClock show_steps;

// The veil's depth in eye space: 0.3 in front of the eye, exactly where each
// scene drew it while the scenes drew their own (4.7 under a translation by
// -5, and the like, all of which single precision makes 4.7f - 5). Its lit
// corners, and so its pixels, depend on it.
constexpr GLfloat veil_eye_z = 4.7f - 5.0f;

// Step k at its own time: the timeline's scene then, switched to (and started)
// when it is another one, then the scene's step. Switches happen only here, so
// a capture that does not draw the frames before its range switches, starts
// and steps in the same order as one that does.
void run_step(uint64_t k) {
  const uint32_t ms = step_time_ms(k);
  const SceneId scene = timeline[timeline_row(ms)].scene;
  if (scene != demo.current_scene) {
    demo.switch_scene(scene);
    if (scene_table[scene].start != nullptr) scene_table[scene].start(ms);
  }
  if (scene_table[scene].step != nullptr) scene_table[scene].step(time_angle_at(ms));
}

}  // namespace

void advance_show() {
  const StepRange range = steps_for_frame(show_steps, demo.elapsed_ms);
  for (uint64_t k = range.first; k < range.end; ++k) run_step(k);
}

void draw_show() {
  // Cleared with what the last activation left: on a switch frame that is the
  // previous scene's clear colour, since the new scene activates further down.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (demo.current_scene >= 0) {  // else no step has run yet: nothing to show
    const int row = timeline_row(demo.elapsed_ms);
    // A frame up to a step's slack before a switch whose step ran early, or
    // after one whose step waits for the next frame, shows the scene the steps
    // are in, black: each fade is 1 at the switch.
    const float fade = timeline[row].scene == demo.current_scene
                           ? timeline_fade(row, demo.elapsed_ms)
                           : 1.0f;
    draw_scene_frame(static_cast<SceneId>(demo.current_scene), fade);
  }
  glFlush();
}

void draw_scene_frame(SceneId scene, float fade) {
  begin_scene_frame(*scene_table[scene].activation);
  scene_table[scene].draw();
  // Under the identity, whatever matrix the scene left; lit with the lights,
  // the material and the last normal the scene left, as it always was.
  glPushMatrix();
  glLoadIdentity();
  draw_fade_veil(fade, veil_eye_z);
  glPopMatrix();
}

void render_frame() {
  advance_show();
  draw_show();
}

void restart_steps_at(uint32_t ms) {
  show_steps.steps_done = steps_due_by(ms) - 1;
  show_steps.has_frame = false;
}

void reshape_view(int32_t width, int32_t height) {
  // A minimised window reports height 0; the aspect ratio needs at least 1.
  if (height < 1) height = 1;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(63.0, static_cast<double>(width) / static_cast<double>(height),
                 static_cast<double>(0.1f), 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

bool is_quit_key(unsigned char key) { return key == 27 || key == 'Q' || key == 'q'; }
