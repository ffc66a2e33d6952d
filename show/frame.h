#pragma once
// One frame of the show and the view it is drawn in, for any host that has a
// current GL context (the program's window, the offscreen host).
#include <cstdint>

#include "show/scene_table.h"

// One frame without the buffer swap: advance_show, then draw_show, both at
// demo.elapsed_ms. The window, the offscreen host and the capture all draw
// through it, so each gets the same show at any frame rate.
void render_frame();
// Carries the show to demo.elapsed_ms without drawing (no GL): runs the
// steps due by then (show/step_clock.h), each at its own time, after the
// scene switch that time's timeline row calls for (with the new scene's
// start). A capture that begins late calls it for the frames it does not draw.
void advance_show();
// Draws the frame at demo.elapsed_ms of the scene the steps left current:
// clear, draw_scene_frame with the fade of the timeline row, flush. Carries
// nothing from frame to frame but the GL state.
void draw_show();
// One scene's picture as the show draws it: begin_scene_frame with the
// scene's activation (set on the first frame after a switch), the scene's
// draw, then the black fade veil at opacity `fade` (1 black, 0 the picture)
// over all of the view, whichever scene it is. No clear, no flush; the
// modelview matrix is left as the scene left it.
void draw_scene_frame(SceneId scene, float fade);
// The steps' count starts again at the step due at `ms`, as though the steps
// before it had run: the next frame, at ms, runs that one step (and the switch
// it calls for). For tests that show a stretch of the show without its past.
void restart_steps_at(uint32_t ms);

// Viewport and projection for a drawable of this size (height 0 counts as 1).
void reshape_view(int32_t width, int32_t height);
// Esc, 'Q' and 'q' end the show; every other key is ignored.
bool is_quit_key(unsigned char key);
