#pragma once
// The one list of the show's scenes: which exist, what each is called, what it
// prepares at start-up and when, the GL state it draws in, how it draws and
// what it carries from frame to frame. The timeline, the frame's dispatch, the
// start-up order, the benchmark, the capture and the tests all read it. Adding
// a scene is its number below and its row in scene_table; every count and
// order is derived from the table.
#include <array>
#include <cstdint>

#include "scenes/closing_credits.h"
#include "scenes/cube_creatures.h"
#include "scenes/cube_star.h"
#include "scenes/cube_tunnel.h"
#include "scenes/fractal_morph.h"
#include "scenes/plasma_tunnel.h"
#include "scenes/walking_figure.h"
#include "scenes/waving_sheet.h"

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

// The start_up_rank of a scene with no start-up.
constexpr int no_start_up = -1;

struct SceneEntry {
  SceneId id;
  const char* name;    // lower_snake_case, as its source file is named
  void (*start_up)();  // once, at start-up; nullptr for a scene with none
  // Its place among the start-ups (0 runs first), no_start_up for none.
  int start_up_rank;
  // The GL state it draws in; the frame sets it (begin_scene_frame) on the
  // first frame drawn after each switch to the scene.
  const SceneActivation* activation;
  // One frame of the picture, from the identity modelview on; the show's
  // frame opens it and draws the fade veil over it (show/frame.h), so a
  // scene's draw knows nothing of its activation or of fades.
  void (*draw)();
  // At each switch to the scene, before its first step: the state it carries
  // from frame to frame set afresh, no GL (its activation is set at the next
  // frame drawn). Given the switch's time. nullptr for a scene with none.
  void (*start)(uint32_t elapsed_ms);
  // One 1/60 s step of the motion it counts in steps (show/step_clock.h),
  // given the step's time_angle; no GL. nullptr for a scene with none.
  void (*step)(double time_angle);
};

// Entry n is scene n. The start-up ranks: the fractal morph comes first, as
// the first user of the shared random generator and the maker of the flower
// texture; then the walking figure, the cube tunnel, the closing credits and
// the cube creatures.
inline constexpr SceneEntry scene_table[] = {
    {scene_plasma_tunnel, "plasma_tunnel", nullptr, no_start_up, &plasma_tunnel_activation,
     plasma_tunnel_draw, nullptr, nullptr},
    {scene_cube_star, "cube_star", nullptr, no_start_up, &cube_star_activation, cube_star_draw,
     nullptr, nullptr},
    {scene_fractal_morph, "fractal_morph", fractal_morph_init, 0, &fractal_morph_activation,
     fractal_morph_draw, nullptr, nullptr},
    {scene_cube_creatures, "cube_creatures", cube_creatures_init, 4, &cube_creatures_activation,
     cube_creatures_draw, cube_creatures_start, cube_creatures_step},
    {scene_walking_figure, "walking_figure", walking_figure_init, 1, &walking_figure_activation,
     walking_figure_draw, walking_figure_start, walking_figure_step},
    {scene_waving_sheet, "waving_sheet", nullptr, no_start_up, &waving_sheet_activation,
     waving_sheet_draw, waving_sheet_start, nullptr},
    {scene_closing_credits, "closing_credits", closing_credits_init, 3, &closing_credits_activation,
     closing_credits_draw, closing_credits_start, nullptr},
    {scene_cube_tunnel, "cube_tunnel", cube_tunnel_init, 2, &cube_tunnel_activation,
     cube_tunnel_draw, nullptr, nullptr},
};
constexpr int scene_count = static_cast<int>(std::size(scene_table));

namespace scene_table_rules {

constexpr int count_start_ups() {
  int n = 0;
  for (const SceneEntry& scene : scene_table) n += scene.start_up_rank != no_start_up ? 1 : 0;
  return n;
}

constexpr bool rows_in_place() {
  for (int n = 0; n < scene_count; ++n) {
    if (scene_table[n].id != n) return false;
  }
  return true;
}

constexpr bool every_row_activates_and_draws() {
  for (const SceneEntry& scene : scene_table) {
    if (scene.activation == nullptr || scene.draw == nullptr) return false;
  }
  return true;
}

// A scene has a rank exactly when it has a start-up; the ranks are 0, 1, 2 ...
// with none twice.
constexpr bool start_up_ranks_hold() {
  int rank_uses[std::size(scene_table)] = {};
  for (const SceneEntry& scene : scene_table) {
    if ((scene.start_up != nullptr) != (scene.start_up_rank != no_start_up)) return false;
    if (scene.start_up_rank == no_start_up) continue;
    if (scene.start_up_rank < 0 || scene.start_up_rank >= count_start_ups()) return false;
    if (++rank_uses[scene.start_up_rank] > 1) return false;
  }
  return true;
}

// Said when the program is built, not found by a null call while it runs; a
// scene's start and step may be nullptr, and the frame asks before it calls.
static_assert(rows_in_place(), "scene_table: row n is not scene n");
static_assert(every_row_activates_and_draws(),
              "scene_table: a scene without an activation or a draw");
static_assert(
    start_up_ranks_hold(),
    "scene_table: a start-up without a rank or a rank without one, or ranks not 0, 1, 2 ...");

}  // namespace scene_table_rules

constexpr int scene_start_up_count = scene_table_rules::count_start_ups();

// The order in which the scenes' start-up initialisations run, from the ranks.
inline constexpr std::array<SceneId, scene_start_up_count> scene_start_up_order = [] {
  std::array<SceneId, scene_start_up_count> order{};
  for (const SceneEntry& scene : scene_table) {
    if (scene.start_up_rank != no_start_up) order[scene.start_up_rank] = scene.id;
  }
  return order;
}();

// The scenes' start-up initialisations in that order (a scene without one is
// passed over), then GL_NORMALIZE (on for the whole run). Once, with the GL
// context current, after build_bevel_cube.
void init_scenes();

// The scene called `name`, or -1 when there is none.
int32_t scene_by_name(const char* name);
// Scene `id`'s name, or "" when id is no scene.
const char* scene_name(int32_t id);
