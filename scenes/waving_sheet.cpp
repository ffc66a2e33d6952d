// Scene 5: waving sheet and block title. Placeholder: follows the draw contract and nothing more.
#include "scenes/waving_sheet.h"

#include <GL/gl.h>

#include "runtime/demo_state.h"

void waving_sheet_draw(float fade) {
  glLoadIdentity();
  if (demo.scene_changed) {
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    demo.scene_changed = false;
  }
  glDisable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glColor4f(0, 0, 0, fade);
  glBegin(GL_QUADS);
  glVertex3f(-2, -1, -0.3f);
  glVertex3f(2, -1, -0.3f);
  glVertex3f(2, 1, -0.3f);
  glVertex3f(-2, 1, -0.3f);
  glEnd();
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}
