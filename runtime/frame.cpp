#include <GL/gl.h>
#include <GL/glu.h>

#include "runtime/demo_state.h"
#include "runtime/timeline.h"
#include "scenes/closing_credits.h"
#include "scenes/cube_creatures.h"
#include "scenes/cube_star.h"
#include "scenes/cube_tunnel.h"
#include "scenes/fractal_morph.h"
#include "scenes/plasma_tunnel.h"
#include "scenes/walking_figure.h"
#include "scenes/waving_sheet.h"

namespace {

using SceneDraw = void (*)(float fade);

// Index n of the timeline's scene column draws with entry n.
constexpr SceneDraw scene_draws[8] = {
    plasma_tunnel_draw,   // 0
    cube_star_draw,       // 1
    fractal_morph_draw,   // 2
    cube_creatures_draw,  // 3
    walking_figure_draw,  // 4
    waving_sheet_draw,    // 5
    closing_credits_draw, // 6
    cube_tunnel_draw,     // 7
};

}  // namespace

void render_frame() {
  // Cleared with what the last activation left: on a switch frame that is the
  // previous scene's clear colour, since the new scene activates further down.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const int row = timeline_row(demo.elapsed_ms);
  const float fade = timeline_fade(row, demo.elapsed_ms);
  if (timeline[row].scene != demo.current_scene) demo.switch_scene(timeline[row].scene);
  scene_draws[demo.current_scene](fade);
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
