/*
 * Runs the scenes' start-ups in rank order and looks scenes up by name or number, all through
 * scene_table.
 */
#include "show/scene_table.h"

#include <GL/gl.h>

#include <cstring>

void init_scenes() {
  for (SceneId id : scene_start_up_order) {
    if (scene_table[id].start_up != nullptr) scene_table[id].start_up();
  }
  glEnable(GL_NORMALIZE);
}

int32_t scene_by_name(const char* name) {
  for (const SceneEntry& scene : scene_table) {
    if (std::strcmp(scene.name, name) == 0) return scene.id;
  }
  // -1 is no SceneId, so a caller can tell "no such scene" apart from any real scene.
  return -1;
}

const char* scene_name(int32_t id) {
  return id >= 0 && id < scene_count ? scene_table[id].name : "";
}
