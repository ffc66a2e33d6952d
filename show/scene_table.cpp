#include "show/scene_table.h"

#include <GL/gl.h>

#include <cstring>

#include "scenes/closing_credits.h"
#include "scenes/cube_creatures.h"
#include "scenes/cube_star.h"
#include "scenes/cube_tunnel.h"
#include "scenes/fractal_morph.h"
#include "scenes/plasma_tunnel.h"
#include "scenes/walking_figure.h"
#include "scenes/waving_sheet.h"

const SceneEntry scene_table[scene_count] = {
    {scene_plasma_tunnel, "plasma_tunnel", nullptr, plasma_tunnel_draw},
    {scene_cube_star, "cube_star", nullptr, cube_star_draw},
    {scene_fractal_morph, "fractal_morph", fractal_morph_init, fractal_morph_draw},
    {scene_cube_creatures, "cube_creatures", cube_creatures_init, cube_creatures_draw},
    {scene_walking_figure, "walking_figure", walking_figure_init, walking_figure_draw},
    {scene_waving_sheet, "waving_sheet", nullptr, waving_sheet_draw},
    {scene_closing_credits, "closing_credits", closing_credits_init, closing_credits_draw},
    {scene_cube_tunnel, "cube_tunnel", cube_tunnel_init, cube_tunnel_draw},
};

const SceneId scene_start_up_order[scene_start_up_count] = {
    scene_fractal_morph,   scene_walking_figure, scene_cube_tunnel,
    scene_closing_credits, scene_cube_creatures,
};

void init_scenes() {
  for (SceneId id : scene_start_up_order) scene_table[id].start_up();
  glEnable(GL_NORMALIZE);
}

int32_t scene_by_name(const char* name) {
  for (const SceneEntry& scene : scene_table) {
    if (std::strcmp(scene.name, name) == 0) return scene.id;
  }
  return -1;
}

const char* scene_name(int32_t id) {
  return id >= 0 && id < scene_count ? scene_table[id].name : "";
}
