#pragma once
// The one list of the show's scenes: which exist, what each is called, what it
// prepares at start-up and how it draws. The timeline, the frame's dispatch,
// the start-up order, the benchmark, the capture and the tests all read it.
#include <cstdint>

// A scene's number: the index into scene_table and the value of
// DemoState::current_scene while it is shown.
enum SceneId : int32_t {
  scene_plasma_tunnel = 0,
  scene_cube_star = 1,
  scene_fractal_morph = 2,
  scene_cube_creatures = 3,
  scene_walking_figure = 4,
  scene_waving_sheet = 5,
  scene_closing_credits = 6,
  scene_cube_tunnel = 7,
};
constexpr int scene_count = 8;

struct SceneEntry {
  SceneId id;
  const char* name;          // lower_snake_case, as its source file is named
  void (*start_up)();        // once, at start-up; nullptr for a scene with none
  void (*draw)(float fade);  // one frame; fade 1 is black, 0 the picture
};

// Entry n is scene n.
extern const SceneEntry scene_table[scene_count];

// The order in which the scenes' start-up initialisations run. The fractal
// morph comes first: it is the first user of the shared random generator and
// makes the flower texture.
constexpr int scene_start_up_count = 5;
extern const SceneId scene_start_up_order[scene_start_up_count];

// The scenes' start-up initialisations in that order, then GL_NORMALIZE (on
// for the whole run). Once, with the GL context current, after build_bevel_cube.
void init_scenes();

// The scene called `name`, or -1 when there is none.
int32_t scene_by_name(const char* name);
// Scene `id`'s name, or "" when id is no scene.
const char* scene_name(int32_t id);
