#include "runtime/scene_setup.h"

#include "runtime/demo_state.h"

namespace {

void place_light(GLenum light, const SceneLight& values) {
  glLightfv(light, GL_POSITION, values.position);
  glLightfv(light, GL_AMBIENT, values.ambient);
  glLightfv(light, GL_DIFFUSE, values.diffuse);
  glLightfv(light, GL_SPECULAR, values.specular);
}

}  // namespace

void run_activation(const SceneActivation& activation) {
  const GLfloat* c = activation.clear_colour;
  glClearColor(c[0], c[1], c[2], c[3]);
  glClearDepth(1.0);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT1);
  glMaterialfv(GL_FRONT, GL_SPECULAR, activation.material_specular);
  glMaterialf(GL_FRONT, GL_SHININESS, activation.shininess);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, activation.material_diffuse);
  place_light(GL_LIGHT1, activation.light1);
  // Switched here rather than around a scene's draw: it stays on for the fade
  // veil the frame draws over the scene, and goes off with the next switch.
  if (activation.light2 != nullptr) {
    glEnable(GL_LIGHT2);
    place_light(GL_LIGHT2, *activation.light2);
  } else {
    glDisable(GL_LIGHT2);
  }
  glShadeModel(GL_SMOOTH);
  glEnable(GL_DEPTH_TEST);
}

void draw_fade_veil(float fade, GLfloat z) {
  glDisable(GL_DEPTH_TEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glColor4f(0.0f, 0.0f, 0.0f, fade);
  // At fade 0 the quad blends with alpha 0 and leaves every pixel exactly as it
  // was, yet filling the screen costs as much as a scene's backdrop: only its
  // state is set then, so the next frame starts from the same state either way.
  if (fade > 0.0f) {
    glBegin(GL_QUADS);
    glVertex3f(-2.0f, -1.0f, z);
    glVertex3f(2.0f, -1.0f, z);
    glVertex3f(2.0f, 1.0f, z);
    glVertex3f(-2.0f, 1.0f, z);
    glEnd();
  }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

void draw_sprite(GLfloat half) {
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(-half, -half, 0.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(half, -half, 0.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(half, half, 0.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(-half, half, 0.0f);
  glEnd();
}

void begin_scene_frame(const SceneActivation& activation) {
  glLoadIdentity();
  if (!demo.scene_changed) return;
  run_activation(activation);
  demo.scene_changed = false;
}

void draw_front_faces_filled() {
  glEnable(GL_CULL_FACE);
  glPolygonMode(GL_FRONT, GL_FILL);
}

void colour_feeds_material() {
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
}
