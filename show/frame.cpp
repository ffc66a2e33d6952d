#include "show/frame.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "runtime/demo_state.h"
#include "show/scene_table.h"
#include "show/timeline.h"

void render_frame() {
  // Cleared with what the last activation left: on a switch frame that is the
  // previous scene's clear colour, since the new scene activates further down.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const int row = timeline_row(demo.elapsed_ms);
  const float fade = timeline_fade(row, demo.elapsed_ms);
  if (timeline[row].scene != demo.current_scene) demo.switch_scene(timeline[row].scene);
  scene_table[demo.current_scene].draw(fade);
  glFlush();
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
