#pragma once
// Scene 7: cube tunnel.
#include "runtime/scene_setup.h"

void cube_tunnel_init();  // start-up: called once by init_scenes
// The GL state it draws in, set by the show's frame at the first frame drawn
// after each switch to the scene (runtime/scene_setup.h).
extern const SceneActivation cube_tunnel_activation;
void cube_tunnel_draw();  // one frame; the show's frame opens it and draws the fade over it
